#!/usr/bin/env bash
# Writes a large auction document by repeating the sections of the 12 MB
# XMark document (regions, categories, catgraph, people, open and closed
# auctions) COPIES times under one site element.
#   bench/make_large.sh COPIES OUTPUT [SOURCE]
set -euo pipefail
copies=${1:?copies}
out=${2:?output file}
src=${3:-"$(dirname "$0")/../../shared/data/xmark/auction_f0.1.xml"}
first=$(grep -n -m1 '^<site>' "$src" | cut -d: -f1)
last=$(grep -n '^</site>' "$src" | tail -1 | cut -d: -f1)
{
  head -n "$first" "$src"
  body=$(mktemp)
  sed -n "$((first + 1)),$((last - 1))p" "$src" > "$body"
  for ((i = 0; i < copies; i++)); do cat "$body"; done
  rm -f "$body"
  echo '</site>'
} > "$out"
