#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each for SECONDS.
#   fuzz/run.sh SECONDS [HARNESS...]
# Corpora grow in fuzz/corpus/<harness>/ (seeded from tests/data and
# examples); crashes land in fuzz/out/<harness>/.
set -euo pipefail
secs=${1:?seconds per harness}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORN_FUZZ=ON -DVORN_TESTS=OFF -DVORN_GUI=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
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
      2>"$out/log.txt"; then
    status=1
    tail -40 "$out/log.txt"
  else
    grep -E '^stat::(number_of_executed_units|new_units_added)|cov:' "$out/log.txt" | tail -3
  fi
done
exit $status
