#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs them: first everything but the window, then the window tests under a
# virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."
# -O1 without debug information keeps the template-heavy tests quick to build
# while the sanitizers still see every access. Warnings fail the build.
flags=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O1 -DVORN_SANITIZE=ON -DVORN_TESTS=ON -DVORN_WERROR=ON)
# One build for both runs, the window included, so that the libraries under
# the window are compiled once.
cmake -S . -B build/test "${flags[@]}" -DVORN_GUI=ON >/dev/null
# Besides everything, every library header compiled on its own.
cmake --build build/test -j "$(nproc)" --target all all_verify_interface_header_sets
export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=0
ctest --test-dir build/test --output-on-failure -j "$(nproc)" -E '^gui_wx_tests$'
ctest --test-dir build/test --output-on-failure -R '^gui_wx_tests$'
