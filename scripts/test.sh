#!/usr/bin/env bash
# Builds everything with warnings as errors and AddressSanitizer + UBSan, then
# runs every test: the C++ suites through CTest and the front end's suites.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

(cd frontend && npm run build && npm test)

cmake --preset test
cmake --build --preset test
ctest --preset test
