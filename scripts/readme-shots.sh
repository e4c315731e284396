#!/usr/bin/env bash
# Renders the first screen at tablet and phone size with tools/shots and writes the small copies the README
# shows (docs/first-screen-tablet.png, docs/first-screen-phone.png). Needs a build (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
OUT="$(mktemp -d)"
trap 'rm -rf "$OUT"' EXIT
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/tools/shots/shots" "$OUT" >/dev/null
mkdir -p docs
convert "$OUT/tablet-screen-login.png" -resize 50% -strip docs/first-screen-tablet.png
convert "$OUT/phone-screen-login.png" -resize 25% -strip docs/first-screen-phone.png
echo "docs/first-screen-tablet.png docs/first-screen-phone.png"
