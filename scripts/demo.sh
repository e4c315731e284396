#!/usr/bin/env bash
# Installs what is missing, builds, starts the stand-in server with the sample customer and launches the
# app against it. Extra arguments go to the app (e.g. --stage 1242x2688 --dpi 458 for a phone).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
BUILD_DIR="${BUILD_DIR:-build}"
ROOT="$(pwd)"
RUN_DIR="${XDG_RUNTIME_DIR:-/tmp}/boothwise-demo-$$"
mkdir -p "$RUN_DIR/store"

"$BUILD_DIR/tools/demo-server/demo-server" --port 0 --port-file "$RUN_DIR/port" --store "$RUN_DIR/store" \
    >"$RUN_DIR/server.log" 2>&1 &
SERVER_PID=$!
trap 'kill "$SERVER_PID" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
    [ -s "$RUN_DIR/port" ] && break
    sleep 0.1
done
PORT="$(cat "$RUN_DIR/port")"

# The deployment settings of this demo installation point at the stand-in server.
LOOKUP_PW="$(sed -n 's/^lookup_password *= *//p' tools/demo-server/sample/server.conf | head -n 1)"
cat >"$RUN_DIR/boothwise.conf" <<CONF
[bootstrap]
address=http://127.0.0.1:$PORT
lookupPassword="$LOOKUP_PW"
[security]
masterDeletePassword=demo-master
[support]
backupCode=demo-backup
diagnosticsAccount=
email=support@boothwise.example
telephone=+49 30 1234567
CONF

echo "Stand-in server on http://127.0.0.1:$PORT (received files: $RUN_DIR/store)"
echo "Log in with customer 'demo', user 'anna', password 'fair2026'."
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: starting the app under Xvfb (screenshots: import -display \$DISPLAY -window root shot.png)."
    BOOTHWISE_CONF="$RUN_DIR/boothwise.conf" xvfb-run -a -s "-screen 0 2100x2800x24" "$ROOT/$BUILD_DIR/boothwise" "$@"
else
    BOOTHWISE_CONF="$RUN_DIR/boothwise.conf" "$ROOT/$BUILD_DIR/boothwise" "$@"
fi
