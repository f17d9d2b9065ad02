#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each for SECONDS.
#   fuzz/run.sh SECONDS [HARNESS...]
# Corpora grow in fuzz/corpus/<harness>/ (seeded from tests/data and
# examples); crashes land in fuzz/out/<harness>/.
set -euo pipefail
secs=${1:?seconds per harness}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
# VORN_FUZZ_BUILD picks another build folder; VORN_FUZZ_NOBUILD=1 runs the
# harnesses already built there (for several runs side by side);
# VORN_FUZZ_FLAGS adds libFuzzer flags (e.g. "-fork=1 -ignore_crashes=1" to
# keep a long run going past its first finding).
build=${VORN_FUZZ_BUILD:-$root/build/fuzz}
if [ "${VORN_FUZZ_NOBUILD:-0}" != 1 ]; then
  # -O1 with line tables only: quick to build, and reports still name lines.
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
    -DVORN_FUZZ=ON -DVORN_TESTS=OFF -DVORN_GUI=OFF -DVORN_WERROR=ON >/dev/null
  cmake --build "$build" -j "${VORN_FUZZ_JOBS:-$(nproc)}" >/dev/null
fi
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for f in "$root"/fuzz/*_fuzz.cpp; do harnesses+=("$(basename "$f" .cpp)"); done
fi
status=0
for h in "${harnesses[@]}"; do
  corpus=$root/fuzz/corpus/$h
  out=$root/fuzz/out/$h
  mkdir -p "$corpus" "$out"
  seeds=$root/fuzz/seeds/$h
  [ -d "$seeds" ] && cp -n "$seeds"/* "$corpus"/ 2>/dev/null || true
  echo "== $h ($secs s)"
  if ! "$build/$h" "$corpus" -dict="$root/fuzz/vorn.dict" -max_total_time="$secs" \
      -timeout=2 -max_len=4096 -rss_limit_mb=2048 -artifact_prefix="$out/" -print_final_stats=1 \
      ${VORN_FUZZ_FLAGS:-} 2>"$out/log.txt"; then
    status=1
    tail -40 "$out/log.txt"
  else
    grep -E '^stat::(number_of_executed_units|new_units_added)|cov:' "$out/log.txt" | tail -3
  fi
done
exit $status
