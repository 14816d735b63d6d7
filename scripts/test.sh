#!/usr/bin/env bash
# Builds everything with warnings as errors and AddressSanitizer + UBSan, then
# runs every test: the front end's suites, then the C++ suites through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

(cd frontend && npm run build && npm test)

cmake --preset test
cmake --build --preset test

# The C++ suites run in a session bus of their own with an unlocked secret
# store, and a HOME of their own: nothing they do touches the user's settings or
# keyring. The keyring is unlocked before anything else can start it locked.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
test_home=$(mktemp -d)
trap 'rm -rf "$test_home"' EXIT
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_RUNTIME_DIR HOME="$test_home" \
  dbus-run-session -- bash -c '
  eval "$(printf %s lumeno-tests | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL
  ctest --preset test'
