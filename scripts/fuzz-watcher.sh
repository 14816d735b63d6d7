#!/usr/bin/env bash
# Builds the folder watcher's libFuzzer target (splitting raw inotify records,
# keeping the table of watched folders through renames and removals) with
# AddressSanitizer and UBSan and runs it for a bounded time (default 60 s).
#
#   scripts/fuzz-watcher.sh [seconds] [extra libFuzzer flags...]
#
# The code under test uses no std::expected, so Debian 12's clang 14 will do.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true

compiler="${CLANGXX:-clang++}"
if ! command -v "$compiler" >/dev/null; then
  echo "fuzz-watcher: $compiler not found (apt-get install -y clang)" >&2
  exit 1
fi

out=build/fuzz
corpus="$out/watcher-corpus"
mkdir -p "$out" "$corpus"

"$compiler" -std=c++2b \
  -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -Isrc \
  tests/fuzz/watcher_paths_fuzz.cpp \
  src/platform/inotify_records.cpp \
  src/watcher/watch_paths.cpp \
  src/platform/path_join.cpp \
  src/watcher/watch_table.cpp \
  -o "$out/watcher_paths_fuzz"

exec "$out/watcher_paths_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -artifact_prefix="$out/" "$@" "$corpus"
