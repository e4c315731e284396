#!/usr/bin/env bash
# Runs scripts/demo.sh on a virtual 1920x1080 desktop and checks the window it opens: the product's name as
# title, the tablet stage zoomed to fit the screen with its shape kept; then Ctrl-C ends the app and the
# stand-in server together.
#     demo_window_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
SRC="$1"
BUILD="$2"
for tool in xvfb-run xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (scripts/deps.sh installs it)"
        exit 77
    fi
done
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# Inside the virtual display: start the demo, find its window, stop it with SIGINT as Ctrl-C does.
cat >"$WORK/inside.sh" <<'INSIDE'
set -uo pipefail
SRC="$1"; BUILD="$2"; WORK="$3"
export HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" BOOTHWISE_DEMO_SKIP_BUILD=1 BUILD_DIR="$BUILD"
unset QT_QPA_PLATFORM QT_SCALE_FACTOR
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Job control: the demo runs in a process group of its own and, unlike a plain background command, does not
# ignore SIGINT, as when it runs in a terminal.
set -m
bash "$SRC/scripts/demo.sh" >"$WORK/demo.log" 2>&1 &
DEMO=$!
fail() { echo "FAIL: $*"; cat "$WORK/demo.log"; kill -KILL -- "-$DEMO" 2>/dev/null; exit 1; }
win=""
for _ in $(seq 1 300); do
    win="$(xdotool search --onlyvisible --name '^Boothwise$' 2>/dev/null | head -n 1)"
    [ -n "$win" ] && break
    sleep 0.1
done
[ -n "$win" ] || fail "no window titled Boothwise"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$win")"
echo "window $WIDTH x $HEIGHT"
# 1920x1080 leaves room for a zoom of 0.62: 2048x1536 shows as 1270x952 (Qt may round a pixel either way).
[ "$WIDTH" -ge 1268 ] && [ "$WIDTH" -le 1272 ] || fail "width $WIDTH, expected 1270"
[ "$HEIGHT" -ge 950 ] && [ "$HEIGHT" -le 954 ] || fail "height $HEIGHT, expected 952"
[ "$WIDTH" -le 1920 ] && [ "$HEIGHT" -le 1080 ] || fail "larger than the screen"
awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN { r = w / h - 2048 / 1536; exit !(r < 0.01 && r > -0.01) }' ||
    fail "aspect ratio $WIDTH/$HEIGHT is not the stage's"
# The stage is drawn, not an empty window: the login form leaves more than one colour in the picture.
import -window root "$WORK/shot.png"
spread="$(convert "$WORK/shot.png" -crop "${WIDTH}x${HEIGHT}+0+0" -colorspace gray -format '%[fx:standard_deviation]' info:)"
awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || fail "the window shows no content (spread $spread)"
grep -q "Showing the 2048x1536 stage at 0.62x" "$WORK/demo.log" || fail "the zoom was not announced"
server="$(pgrep -f "$XDG_RUNTIME_DIR/boothwise-demo" | head -n 1)"
[ -n "$server" ] || fail "no stand-in server running"
kill -INT -- "-$DEMO"
for _ in $(seq 1 100); do
    kill -0 "$DEMO" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$DEMO" 2>/dev/null && fail "the demo did not end on Ctrl-C"
sleep 0.2
pgrep -f "$XDG_RUNTIME_DIR/boothwise-demo" >/dev/null && fail "the stand-in server outlived the demo"
echo "PASS"
INSIDE
xvfb-run -a -s "-screen 0 1920x1080x24" bash "$WORK/inside.sh" "$SRC" "$BUILD" "$WORK"
