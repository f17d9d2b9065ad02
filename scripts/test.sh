#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_SANITIZE=ON -DVORN_TESTS=ON >/dev/null
cmake --build build/test -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=0
if command -v xvfb-run >/dev/null; then
  xvfb-run -a ctest --test-dir build/test --output-on-failure -j "$(nproc)"
else
  ctest --test-dir build/test --output-on-failure -j "$(nproc)"
fi
