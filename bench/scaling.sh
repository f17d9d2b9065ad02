#!/usr/bin/env bash
# Whole-process runs of vorn-query over auction documents of growing size:
# prints, per document, elapsed seconds and peak memory, and the fitted
# growth exponent of time against size.
#   bench/scaling.sh [QUERY_FILE_PATTERN]
# Needs a Release build in build/release (see bench/README.md).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
exe=${VORN_QUERY:-$root/build/release/vorn-query}
data=${VORN_DATA:-$root/../shared/data/xmark}
work=${VORN_WORK:-/tmp/vorn-scaling}
mkdir -p "$work"
[ -x "$exe" ] || { echo "build vorn-query first: $exe" >&2; exit 1; }

# Documents: the three English XMark sizes, then 3 and 10 copies of the largest.
docs=("$data/auction_f0.001.xml" "$data/auction_f0.01.xml" "$data/auction_f0.1.xml")
for n in 3 10; do
  f="$work/auction_x$n.xml"
  [ -f "$f" ] || "$here/make_large.sh" "$n" "$f" "$data/auction_f0.1.xml"
  docs+=("$f")
done

queries=(
  "filterAllBest item(name())"
  "filterBestExact item()"
  "filterOneBest site(item(name()))"
  "filterAllBest \$articolo()"
)

printf '%-40s %-12s %10s %10s %8s\n' query document MB seconds peakMB
for q in "${queries[@]}"; do
  xs=(); ys=()
  for d in "${docs[@]}"; do
    text=$'\n'"$q in '$d'"
    out=$( { /usr/bin/time -f '%e %M' "$exe" "$text" >/dev/null; } 2>&1 | tail -1 )
    secs=${out% *}; kb=${out#* }
    mb=$(awk -v b="$(stat -c %s "$d")" 'BEGIN{printf "%.1f", b/1048576}')
    printf '%-40s %-12s %10s %10s %8d\n' "$q" "$(basename "$d")" "$mb" "$secs" $((kb / 1024))
    xs+=("$mb"); ys+=("$secs")
  done
  printf '%s\n' "${xs[@]}" > "$work/x"; printf '%s\n' "${ys[@]}" > "$work/y"
  paste "$work/x" "$work/y" | awk '$2 > 0.005 {lx=log($1); ly=log($2); n++; sx+=lx; sy+=ly; sxx+=lx*lx; sxy+=lx*ly}
    END { if (n > 1) printf "  growth exponent (time ~ size^k): k = %.2f\n", (n*sxy - sx*sy) / (n*sxx - sx*sx) }'
done
