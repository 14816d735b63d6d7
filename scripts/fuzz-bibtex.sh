#!/usr/bin/env bash
# Builds the BibTeX parser's libFuzzer target with AddressSanitizer and
# UBSan and runs it for a bounded time (default 60 s).
#
#   scripts/fuzz-bibtex.sh [seconds] [extra libFuzzer flags...]
#
# Needs clang 16 (Debian: apt-get install -y clang-16). libstdc++ 12 offers
# std::expected only to compilers that announce C++20 concepts in full;
# clang 16 implements what it needs but still reports the older value, so the
# announcement is raised by hand. Clang 14 cannot compile it at all.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true

compiler="${CLANGXX:-clang++-16}"
if ! command -v "$compiler" >/dev/null; then
  echo "fuzz-bibtex: $compiler not found (apt-get install -y clang-16)" >&2
  exit 1
fi

out=build/fuzz
corpus="$out/bibtex-corpus"
mkdir -p "$out" "$corpus"

"$compiler" -std=c++2b -U__cpp_concepts -D__cpp_concepts=202002L \
  -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -Isrc \
  tests/fuzz/bibtex_fuzz.cpp \
  src/commands/bibtex/bibtex_parser.cpp \
  src/commands/bibtex/abbreviation_table.cpp \
  src/commands/bibtex/value_text.cpp \
  src/commands/bibtex/source_position.cpp \
  src/commands/bibtex/bib_entry.cpp \
  src/platform/utf8.cpp \
  -o "$out/bibtex_fuzz"

# A few seeds so the run starts from real syntax.
printf '%s\n' '@Article{ref1, Title = {A {Nested} Study}, AUTHOR = "Ann and Bob", year = 2020, month = jan}' \
  >"$corpus/seed-entry.bib"
printf '%s\n' '@string{pub = {Example Press}}' '@string(both = pub # " and " # pub)' \
  '@book{b, title = both # {, } # dec, publisher = pub}' >"$corpus/seed-strings.bib"
printf '%s\n' '% header text' '@comment{@misc{gone}}' '@preamble{"\noopsort"}' '@misc(m, note = undefined)' \
  >"$corpus/seed-kinds.bib"

exec "$out/bibtex_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -dict=tests/fuzz/bibtex.dict -artifact_prefix="$out/" "$@" "$corpus"
