#!/usr/bin/env bash
# The CI smoke run: every harness for 30 seconds (five harnesses, about two
# and a half minutes after the build). Fails when any harness finds a fault.
set -euo pipefail
exec "$(dirname "$0")/run.sh" 30 "$@"
