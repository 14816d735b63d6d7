#!/usr/bin/env bash
# Starts Lumeno for `make run`. Without LUMENO_SERVICE_URL the app gets the
# development service (tools/dev-service) on a free loopback port, so sign-in
# works on a machine with no product service; the service ends with the app.
#
# Usage: scripts/run-app.sh <path-to-lumeno> [arguments for lumeno...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

[ $# -ge 1 ] || { echo "usage: $0 <path-to-lumeno> [arguments...]" >&2; exit 2; }
app=$1
shift

if [ -n "${LUMENO_SERVICE_URL:-}" ]; then
  exec "$app" "$@"
fi

command -v python3 >/dev/null || { echo "run-app: python3 is needed for the development service" >&2; exit 2; }

work=$(mktemp -d)
service_pid=
stop_service() {
  if [ -n "$service_pid" ]; then
    kill "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_service EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The service prints its address as its first line once it listens.
python3 "$here/../tools/dev-service/dev_service.py" >"$work/address" 2>"$work/errors" &
service_pid=$!
url=
for _ in $(seq 100); do
  if IFS= read -r url <"$work/address" && [ -n "$url" ]; then
    break
  fi
  if ! kill -0 "$service_pid" 2>/dev/null; then
    cat "$work/errors" >&2
    echo "run-app: the development service did not start" >&2
    exit 1
  fi
  sleep 0.05
done
[ -n "$url" ] || { echo "run-app: the development service did not print its address" >&2; exit 1; }
echo "run-app: development service at $url"

status=0
LUMENO_SERVICE_URL="$url" "$app" "$@" || status=$?
exit "$status"
