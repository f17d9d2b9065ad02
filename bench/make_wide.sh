#!/usr/bin/env bash
# Writes a wide document: the persons of the 12 MB XMark document repeated
# until there are PERSONS of them (a multiple of its 2,550), side by side
# under one people element of one site.
#   bench/make_wide.sh PERSONS OUTPUT [SOURCE]
set -euo pipefail
persons=${1:?persons}
out=${2:?output file}
src=${3:-"$(dirname "$0")/../../shared/data/xmark/auction_f0.1.xml"}
first=$(grep -n -m1 '^<people>' "$src" | cut -d: -f1)
last=$(grep -n -m1 '^</people>' "$src" | cut -d: -f1)
body=$(mktemp)
trap 'rm -f "$body"' EXIT
sed -n "$((first + 1)),$((last - 1))p" "$src" > "$body"
per=$(grep -c '<person ' "$body")
copies=$(( (persons + per - 1) / per ))
{
  echo '<?xml version="1.0" standalone="yes"?>'
  echo '<site>'
  echo '<people>'
  for ((i = 0; i < copies; i++)); do cat "$body"; done
  echo '</people>'
  echo '</site>'
} > "$out"
