#!/usr/bin/env bash
# Installs what is missing, builds, starts the stand-in server with the sample customer and launches the
# app against it.
#     ./scripts/demo.sh            the tablet (2048x1536 at 264 dpi)
#     ./scripts/demo.sh --phone    the phone (1242x2688 at 458 dpi)
# The device's stage is shown zoomed (the app's --zoom) so that the window fits the screen it opens on; the
# layout stays the device's. --stage WIDTHxHEIGHT / --dpi N pick another device, and a --zoom or a
# QT_SCALE_FACTOR of your own replaces the computed zoom; other arguments go to the app.
# BOOTHWISE_DEMO_SKIP_BUILD=1 starts what is built already.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
if [ "${BOOTHWISE_DEMO_SKIP_BUILD:-0}" != "1" ]; then
    bash scripts/deps.sh
    bash scripts/build.sh
fi
BUILD_DIR="$(cd "$BUILD_DIR" && pwd)"

# The device: the tablet unless --phone; an explicit --stage or --dpi replaces both defaults.
device=tablet
explicit=0
zoom_given=0
stage=""
app_args=()
while [ $# -gt 0 ]; do
    case "$1" in
    --phone) device=phone ;;
    --tablet) device=tablet ;;
    --stage)
        explicit=1
        stage="${2:-}"
        app_args+=("$1" "${2:-}")
        shift
        ;;
    --stage=*)
        explicit=1
        stage="${1#--stage=}"
        app_args+=("$1")
        ;;
    --dpi | --dpi=*)
        explicit=1
        app_args+=("$1")
        if [ "$1" = "--dpi" ]; then
            app_args+=("${2:-}")
            shift
        fi
        ;;
    --zoom | --zoom=*)
        zoom_given=1
        app_args+=("$1")
        if [ "$1" = "--zoom" ]; then
            app_args+=("${2:-}")
            shift
        fi
        ;;
    *) app_args+=("$1") ;;
    esac
    shift
done
if [ "$explicit" = 0 ]; then
    if [ "$device" = phone ]; then
        stage=1242x2688
        app_args=(--stage "$stage" --dpi 458 "${app_args[@]+"${app_args[@]}"}")
    else
        stage=2048x1536
        app_args=(--stage "$stage" --dpi 264 "${app_args[@]+"${app_args[@]}"}")
    fi
fi

RUN_DIR="${XDG_RUNTIME_DIR:-/tmp}/boothwise-demo-$$"
mkdir -p "$RUN_DIR/store"
"$BUILD_DIR/tools/demo-server/demo-server" --port 0 --port-file "$RUN_DIR/port" --store "$RUN_DIR/store" \
    >"$RUN_DIR/server.log" 2>&1 &
SERVER_PID=$!
stop_server() { kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true; }
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
for _ in $(seq 1 100); do
    [ -s "$RUN_DIR/port" ] && break
    sleep 0.1
done
if [ ! -s "$RUN_DIR/port" ]; then
    echo "The stand-in server did not start; its log: $RUN_DIR/server.log" >&2
    exit 1
fi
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
export BOOTHWISE_CONF="$RUN_DIR/boothwise.conf"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    # Headless: a virtual screen with room for the whole stage, so no zoom is needed.
    screen="2300x2950"
    if [[ "$stage" =~ ^([0-9]+)x([0-9]+)$ ]]; then
        screen="$((BASH_REMATCH[1] + 128))x$((BASH_REMATCH[2] + 128))"
    fi
    echo "No display found: the app runs headless under Xvfb (screen $screen)."
    echo "Take a screenshot from another shell with: DISPLAY=<the display printed below> import -window root shot.png"
    xvfb-run -a -s "-screen 0 ${screen}x24" bash -c 'echo "Display: $DISPLAY"; exec "$@"' boothwise \
        "$BUILD_DIR/boothwise" "${app_args[@]}"
else
    if [ -z "${QT_SCALE_FACTOR:-}" ] && [ "$zoom_given" = 0 ] && [ -n "$stage" ]; then
        read -r zoom width height < <("$BUILD_DIR/tools/demo-fit/demo-fit" "$stage" 2>/dev/null || echo "1 0 0")
        if [ "$zoom" != "1.00" ] && [ "$zoom" != "1" ]; then
            echo "Showing the ${stage} stage at ${zoom}x (a ${width}x${height} window); pass --zoom to choose."
            app_args+=(--zoom "$zoom")
        fi
    fi
    "$BUILD_DIR/boothwise" "${app_args[@]}"
fi
