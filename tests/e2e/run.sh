#!/usr/bin/env bash
# Drives the real Lumeno window end to end: the app runs under WebKitWebDriver
# on a virtual X display, with a session bus and a HOME of its own, so nothing
# touches the user's desktop, settings or running Lumeno.
#
# Usage: tests/e2e/run.sh <path-to-lumeno> [test files...]
# Without test files, every *.test.js beside this script runs, one after the
# other: the deep-link test needs its window to be the only Lumeno running.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

fail() {
  echo "e2e: $*" >&2
  exit 2
}

# Second stage, inside the display and the bus: a driver on a free loopback
# port, then the tests.
if [ "${1:-}" = --inside ]; then
  shift
  # A secret store for the sign-in token, unlocked before anything can start
  # it locked (the web view activates a portal that would).
  eval "$(printf %s lumeno-e2e | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL
  log="$HOME/webdriver.log"
  driver_pid=
  stop_driver() {
    if [ -n "$driver_pid" ]; then
      kill "$driver_pid" 2>/dev/null || true
      wait "$driver_pid" 2>/dev/null || true
    fi
  }
  trap stop_driver EXIT

  free_port() {
    node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => {
      console.log(s.address().port); s.close(); })'
  }
  # The port may be taken between choosing and binding it: try a few.
  for _ in 1 2 3; do
    port=$(free_port)
    WebKitWebDriver --port="$port" >>"$log" 2>&1 &
    driver_pid=$!
    for _ in $(seq 100); do
      kill -0 "$driver_pid" 2>/dev/null || break
      if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        break 2
      fi
      sleep 0.05
    done
    stop_driver
    driver_pid=
  done
  if [ -z "$driver_pid" ]; then
    cat "$log" >&2
    fail "WebKitWebDriver did not start listening"
  fi

  status=0
  LUMENO_WEBDRIVER_URL="http://127.0.0.1:$port" \
    node --test --test-concurrency=1 --test-reporter=spec "$@" || status=$?
  # The app's output lands in the driver's log. A sanitizer report there means
  # a fault even when every test passed (say, one while the window closed).
  stop_driver
  driver_pid=
  if grep -qE 'ERROR: AddressSanitizer|runtime error:' "$log"; then
    echo "e2e: the app reported a sanitizer error" >&2
    status=1
  fi
  if [ "$status" -ne 0 ] && [ -s "$log" ]; then
    echo "--- WebKitWebDriver and app output ---" >&2
    tail -n 200 "$log" >&2
  fi
  exit "$status"
fi

[ $# -ge 1 ] || fail "usage: $0 <path-to-lumeno> [test files...]"
[ -x "$1" ] || fail "$1 is not an executable (build the lumeno target first)"
export LUMENO_BIN
LUMENO_BIN=$(realpath "$1")
shift
if [ $# -eq 0 ]; then
  set -- "$here"/*.test.js
fi
tests=()
for file in "$@"; do
  tests+=("$(realpath "$file")")
done

# Tools, each with the Debian package that brings it (scripts/install-deps.sh
# installs them all).
missing=()
need() {
  command -v "$1" >/dev/null || missing+=("$1 (Debian package $2)")
}
need WebKitWebDriver webkit2gtk-driver
need xvfb-run xvfb
need xauth xauth
need dbus-run-session dbus
need dbus-send dbus
need xwininfo x11-utils
need node nodejs
need npm npm
need cc gcc
if ((${#missing[@]})); then
  fail "missing tools: ${missing[*]}; run scripts/install-deps.sh"
fi
node_major=$(node -p 'process.versions.node.split(".")[0]')
((node_major >= 20)) || fail "needs Node.js 20 or later; this machine has $(node --version)"

# npm ci only when the lock file changed since the last install.
if [ ! -f "$here/node_modules/.package-lock.json" ] ||
   [ "$here/package-lock.json" -nt "$here/node_modules/.package-lock.json" ]; then
  (cd "$here" && npm ci --no-audit --no-fund)
fi

test_home=$(mktemp -d)
trap 'rm -rf "$test_home"' EXIT

# A clean environment for the app: the XDG folders fall back into the
# temporary HOME, X11 even if the caller runs under Wayland, and no leak report
# from AddressSanitizer builds (GTK does not free everything at exit).
unset_vars=(-u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS)
while read -r name; do
  unset_vars+=(-u "$name")
done < <(compgen -e | grep '^XDG_' || true)

cd "$here"
status=0
env "${unset_vars[@]}" HOME="$test_home" GDK_BACKEND=x11 \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  xvfb-run -a -s "-screen 0 1280x1024x24" \
  dbus-run-session -- "$here/run.sh" --inside "${tests[@]}" || status=$?
exit "$status"
