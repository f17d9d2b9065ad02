#!/usr/bin/env bash
# Writes the expected result of every query of queries.txt, as run by the
# given vorn-query, to expected.txt: name, document, byte length and FNV-1a
# 64-bit hash of the result text (the output without its two timing lines),
# or "error" and the error text. Run once with the build whose results are
# the reference:
#   tests/data/results/make_expected.sh build/release/vorn-query
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
exe=${1:?vorn-query executable}
data=${VORN_DATA:-$here/../../../../shared/data/xmark}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -I"$here/../.." -x c++ - -o "$work/wide" <<'CPP'
#include "support/WideDocument.hpp"
#include <cstdio>
int main() { const std::string d = vorn::testsupport::wideDocument(3000); std::fwrite(d.data(), 1, d.size(), stdout); }
CPP
"$work/wide" > "$work/wide.xml"
out="$here/expected.txt"
echo "# name<TAB>document<TAB>length<TAB>fnv1a64 (made by make_expected.sh)" > "$out"
grep -v '^#' "$here/queries.txt" | while IFS=$'\t' read -r name doc query; do
  if [ "$doc" = wide ]; then path="$work/wide.xml"; else path="$data/$doc"; fi
  text=$'\n'"${query//@DOC@/$path}"
  if "$exe" "$text" > "$work/out" 2> "$work/err"; then
    head -n -2 "$work/out" > "$work/result"
    python3 - "$work/result" "$name" "$doc" >> "$out" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
h = 0xcbf29ce484222325
for b in data:
    h = ((h ^ b) * 0x100000001b3) & 0xffffffffffffffff
print(f"{sys.argv[2]}\t{sys.argv[3]}\t{len(data)}\t{h:016x}")
PY
  else
    printf '%s\t%s\terror\t%s\n' "$name" "$doc" "$(cat "$work/err")" >> "$out"
  fi
done
