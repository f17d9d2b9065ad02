#!/usr/bin/env bash
# The CI smoke run: every harness for 30 seconds, all at once (about 40
# seconds after the build, plus a few seconds for each slow input). Fails
# when a harness crashes, reports a sanitizer error or runs out of memory;
# inputs over the 2-second timeout are listed but do not fail it, so that a
# slow input met by chance never refuses a sound change.
set -euo pipefail
VORN_FUZZ_SLOW=list VORN_FUZZ_TOGETHER=1 exec "$(dirname "$0")/run.sh" 30 "$@"
