#!/usr/bin/env bash
# Saves a PNG picture of every window, as designed, into build/screenshots/ (or the folder given
# as the first argument). Without a display the client runs under Xvfb.
#   scripts/screenshots.sh [OUTPUT_DIR]      BUILD_DIR=build-x scripts/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
out=${1:-$build/screenshots}
if [ ! -x "$build/xingye" ]; then
    echo "screenshots: $build/xingye is missing; build it first (./run demo)" >&2
    exit 1
fi
# The sign-in browser is Chromium, which refuses to run as root inside its sandbox.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
    export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --no-sandbox"
fi
mkdir -p "$out"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    "$build/xingye" --screenshots "$out" >/dev/null
else
    xvfb-run -a -s "-screen 0 1280x1024x24" "$build/xingye" --screenshots "$out" >/dev/null
fi
echo "Window screenshots in $out:"
ls -1 "$out"/*.png
