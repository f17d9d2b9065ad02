#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each for SECONDS.
#   fuzz/run.sh SECONDS [HARNESS...]
# Corpora grow in fuzz/corpus/<harness>/ (the seeds of fuzz/seeds/<harness>/
# are copied in at every run); findings and the run's log.txt land in
# fuzz/out/<harness>/. Any finding fails the run: a crash, a sanitizer
# report, an input that needs more than 2048 MB or one that runs longer than
# 2 seconds. VORN_FUZZ_SLOW=list (the smoke run's setting) only lists the
# slow inputs instead; see fuzz/README.md.
set -euo pipefail
secs=${1:?seconds per harness}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
# VORN_FUZZ_BUILD picks another build folder; VORN_FUZZ_NOBUILD=1 runs the
# harnesses already built there (for several runs side by side);
# VORN_FUZZ_FLAGS adds libFuzzer flags (e.g. "-fork=1 -ignore_crashes=1" to
# keep a long run going past its first finding); VORN_FUZZ_SEED is the
# random seed, fixed so that a run can be repeated (give side-by-side runs of
# one harness different seeds); VORN_FUZZ_TOGETHER=1 runs the harnesses at
# the same time instead of one after another.
build=${VORN_FUZZ_BUILD:-$root/build/fuzz}
seed=${VORN_FUZZ_SEED:-1}
slow=${VORN_FUZZ_SLOW:-fail}
case $slow in
  fail | list) ;;
  *) echo "fuzz/run.sh: VORN_FUZZ_SLOW is 'fail' or 'list', not '$slow'" >&2; exit 2 ;;
esac
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for f in "$root"/fuzz/*_fuzz.cpp; do harnesses+=("$(basename "$f" .cpp)"); done
fi
if [ "${VORN_FUZZ_NOBUILD:-0}" != 1 ]; then
  # -O1 with line tables only: quick to build, and reports still name lines.
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
    -DVORN_FUZZ=ON -DVORN_TESTS=OFF -DVORN_GUI=OFF -DVORN_WERROR=ON >/dev/null
  cmake --build "$build" -j "${VORN_FUZZ_JOBS:-$(nproc)}" --target "${harnesses[@]}" >/dev/null
fi

# The limits of every harness process; the exit status of a timeout is set
# here because the slow mode tells it apart from the other findings by it.
timeout_status=70
limits=(-timeout=2 -timeout_exitcode=$timeout_status -max_len=4096 -rss_limit_mb=2048)
if [ "$slow" = list ]; then
  # Fork mode fuzzes in child processes and carries on past a child's
  # timeout. It ignores out-of-memory children as well unless told not to,
  # and exits with the status of its last child, which may be a timeout.
  mode=(-fork=1 -ignore_timeouts=1 -ignore_ooms=0 -ignore_crashes=0)
else
  mode=()
fi
# The findings that fail a run, whatever its exit status says (fork mode,
# also through VORN_FUZZ_FLAGS, can end with a status of 0).
failing=(-name 'crash-*' -o -name 'leak-*' -o -name 'oom-*')
[ "$slow" = list ] || failing+=(-o -name 'timeout-*')

rel() { echo "${1#"$root"/}"; }

# replay HARNESS CORPUS OUT: runs every input of the corpus once, as a
# fuzzing run does first but as fork mode does not: its first pass over the
# corpus drops an input that crashes without failing. A slow input moves to
# a timeout-* file beside the findings and the replay goes on after it; any
# other finding fails.
replay() {
  local h=$1 corpus=$2 out=$3 from=0 batch=500 status ran f t
  local files=()
  for f in "$corpus"/*; do [ -f "$f" ] && files+=("$f"); done
  while [ "$from" -lt ${#files[@]} ]; do
    status=0
    "$build/$h" "${limits[@]}" -artifact_prefix="$out/" "${files[@]:from:batch}" >"$out/replay.txt" 2>&1 || status=$?
    cat "$out/replay.txt" >>"$out/log.txt"
    if [ "$status" = 0 ]; then
      from=$((from + batch))
      continue
    fi
    ran=$(grep -c '^Running: ' "$out/replay.txt" || true)
    if [ "$status" != "$timeout_status" ] || [ "$ran" = 0 ]; then
      tail -40 "$out/replay.txt"
      [ "$ran" = 0 ] || echo "the input: $(rel "${files[from + ran - 1]}")"
      return 1
    fi
    # Named as libFuzzer names its own timeout files, which a replay does
    # not write.
    f=${files[from + ran - 1]}
    t=$out/timeout-$(sha1sum <"$f" | cut -c1-40)
    mv -f "$f" "$t"
    touch "$t"
    from=$((from + ran))
  done
}

# fuzz HARNESS: one harness's whole run, its report on standard output;
# fails on a finding.
fuzz() {
  local h=$1 corpus=$root/fuzz/corpus/$1 out=$root/fuzz/out/$1 seeds=$root/fuzz/seeds/$1
  local mark ok=1 run=0 again f found
  mkdir -p "$corpus" "$out"
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  echo "== $h ($secs s, seed $seed)"
  : >"$out/log.txt"
  # Findings of this run are the files newer than this mark, set a second
  # back because file times may move in steps of a few milliseconds.
  mark=$out/.start
  touch -d '1 second ago' "$mark"
  if [ "$slow" = list ] && ! replay "$h" "$corpus" "$out"; then
    ok=0
  else
    "$build/$h" "$corpus" -dict="$root/fuzz/vorn.dict" -max_total_time="$secs" -seed="$seed" \
      "${limits[@]}" -artifact_prefix="$out/" -print_final_stats=1 "${mode[@]}" \
      ${VORN_FUZZ_FLAGS:-} 2>>"$out/log.txt" || run=$?
    if [ "$run" != 0 ] && { [ "$slow" = fail ] || [ "$run" != "$timeout_status" ]; }; then
      ok=0
      tail -40 "$out/log.txt"
    elif [ -n "$(find "$out" -maxdepth 1 -newer "$mark" \( "${failing[@]}" \))" ]; then
      ok=0
      tail -40 "$out/log.txt"
    else
      grep -E '^stat::(number_of_executed_units|new_units_added)|^#[0-9]+.*cov:' "$out/log.txt" | tail -3 || true
    fi
  fi
  mapfile -t found < <(find "$out" -maxdepth 1 -newer "$mark" -name '*-*' -type f | sort)
  if [ "$ok" = 0 ]; then
    again="VORN_FUZZ_SEED=$seed"
    [ "$slow" = list ] && again+=" VORN_FUZZ_SLOW=list"
    echo "FAILED: $h, seed $seed. One input again: $(rel "$build")/$h FILE; the whole run: $again fuzz/run.sh $secs $h"
    for f in "${found[@]}"; do echo "  $(rel "$f")"; done
    return 1
  fi
  if [ "$slow" = list ] && [ ${#found[@]} -gt 0 ]; then
    echo "slow inputs (over 2 s), listed without failing:"
    for f in "${found[@]}"; do
      echo "  $(rel "$f"): $(head -c 100 "$f" | tr -c '[:print:]' ' ')"
    done
  fi
}

status=0
if [ "${VORN_FUZZ_TOGETHER:-0}" = 1 ]; then
  # All harnesses at once, each report shown when all have ended, in order.
  pids=()
  for h in "${harnesses[@]}"; do
    mkdir -p "$root/fuzz/out/$h"
    { fuzz "$h" || exit 1; } >"$root/fuzz/out/$h/report.txt" 2>&1 &
    pids+=($!)
  done
  for i in "${!harnesses[@]}"; do
    wait "${pids[i]}" || status=1
    cat "$root/fuzz/out/${harnesses[i]}/report.txt"
  done
else
  for h in "${harnesses[@]}"; do fuzz "$h" || status=1; done
fi
exit $status
