#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the app, the demo and the tests need. Idempotent: packages that
# are already installed are left alone, and apt runs only when something is missing.
set -euo pipefail

PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-multimedia-dev qt6-pdf-dev libgl-dev
    libpugixml-dev libzxing-dev qtkeychain-qt6-dev libcpp-httplib-dev libsqlite3-dev libssl-dev zlib1g-dev
    fonts-material-design-icons-iconfont
    gstreamer1.0-plugins-good gstreamer1.0-libav
    gnome-keyring dbus dbus-x11 xvfb xauth xdotool imagemagick ffmpeg qrencode curl xdg-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
