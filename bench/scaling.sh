#!/usr/bin/env bash
# Whole-process runs of vorn-query over auction documents of growing size:
# prints, per query and document, elapsed, user and system seconds and peak
# memory (from /usr/bin/time), and the fitted growth exponent of CPU time
# (user + system) against size. CPU time is used for the fit because the
# build machines are shared and elapsed time follows their load.
#   bench/scaling.sh
# Environment: VORN_QUERY (the executable, default build/perf/vorn-query),
# VORN_DATA (the XMark folder), VORN_WORK (where the large documents go).
# Needs a Release build (see bench/README.md).
# VORN_SHAPE=wide runs the query classes over wide documents instead: 2,550
# to 40,800 persons side by side under one people element (bench/make_wide.sh;
# VORN_PERSONS lists the sizes).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
exe=${VORN_QUERY:-$root/build/perf/vorn-query}
data=${VORN_DATA:-$root/../shared/data/xmark}
work=${VORN_WORK:-/tmp/vorn_scaling}  # the query lexer takes no "-" in a file name
mkdir -p "$work"
[ -x "$exe" ] || { echo "build vorn-query first: $exe" >&2; exit 1; }

# Query texts: QUERY DOCUMENT SUFFIX is run as "\nQUERY in file 'DOCUMENT' SUFFIX".
if [ "${VORN_SHAPE:-}" = wide ]; then
  docs=()
  for n in ${VORN_PERSONS:-2550 5100 10200 20400 40800}; do
    f="$work/wide_$n.xml"
    [ -f "$f" ] || "$here/make_wide.sh" "$n" "$f" "$data/auction_f0.1.xml"
    docs+=("$f")
  done
  queries=(
    "filterAllBest person(name())|(P)"
    "filterAllBest person(name(X))|where &X match M.*& (P)"
    "filterAllBest person(profile(age(X)))|where &X > 40& (P)"
    "filterAllBest person(phone())|(N)"
    "count (filterAllExact person(phone())|(P))"
  )
else
  # Documents: the three English XMark sizes, then 3 and 10 copies of the largest.
  docs=("$data/auction_f0.001.xml" "$data/auction_f0.01.xml" "$data/auction_f0.1.xml")
  for n in 3 10; do
    f="$work/auction_x$n.xml"
    [ -f "$f" ] || "$here/make_large.sh" "$n" "$f" "$data/auction_f0.1.xml"
    docs+=("$f")
  done
  queries=(
    "filterAllBest item(name())|(P)"
    "filterAllExact item()|(P)"
    "filterOneBest site(item(name()))|(P)"
    "filterAllBest \$articolo()|(P)"
    "filterAllBest person(name(X))|where &X match .*Ab.*& (P)"
    "filterAllBest person(phone())|(N)"
    "count (filterAllExact person(phone())|(P))"
  )
fi

printf '%-36s %-20s %8s %8s %8s %8s %8s %6s\n' query document MB elapsed user sys peakMB xdoc
for entry in "${queries[@]}"; do
  q=${entry%%|*}; suffix=${entry#*|}
  xs=(); ys=()
  for d in "${docs[@]}"; do
    text=$'\n'"$q in file '$d' $suffix"
    out=$( { /usr/bin/time -f '%e %U %S %M' "$exe" "$text" >/dev/null; } 2>&1 | tail -1 )
    read -r secs user sys kb <<<"$out"
    mb=$(awk -v b="$(stat -L -c %s "$d")" 'BEGIN{printf "%.1f", b/1048576}')
    ratio=$(awk -v k="$kb" -v b="$(stat -L -c %s "$d")" 'BEGIN{printf "%.1f", k*1024/b}')
    printf '%-36s %-20s %8s %8s %8s %8s %8d %6s\n' "$q" "$(basename "$d")" "$mb" "$secs" "$user" "$sys" $((kb / 1024)) "$ratio"
    xs+=("$mb"); ys+=("$(awk -v u="$user" -v s="$sys" 'BEGIN{print u + s}')")
  done
  printf '%s\n' "${xs[@]}" > "$work/x"; printf '%s\n' "${ys[@]}" > "$work/y"
  # Runs shorter than 20 ms measure process start more than the document.
  paste "$work/x" "$work/y" | awk '$2 > 0.02 {lx=log($1); ly=log($2); n++; sx+=lx; sy+=ly; sxx+=lx*lx; sxy+=lx*ly}
    END { if (n > 1) printf "  growth exponent (cpu time ~ size^k): k = %.2f\n", (n*sxy - sx*sy) / (n*sxx - sx*sx) }'
done
