#!/usr/bin/env bash
# Runs the fleet page's browser test (50 clients on the simulator, headless Chromium) and keeps
# its pictures of the page, at a phone's size (390×844) and a desktop's (1280×800), for the
# guide: shrunk to a palette (Debian pngquant) into docs/images/, or the folder given.
#   scripts/fleet-page-pictures.sh [OUTPUT_DIR]      BUILD_DIR=build-x scripts/fleet-page-pictures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
out=${1:-docs/images}
for program in "$build/xingye-fleet" "$build/xingye-sim" "$build/xingye"; do
    if [ ! -x "$program" ]; then
        echo "fleet-page-pictures: $program is missing; build it first" >&2
        exit 1
    fi
done
if ! command -v pngquant >/dev/null; then
    echo "fleet-page-pictures: pngquant is missing (apt-get install pngquant)" >&2
    exit 1
fi
taken=$(mktemp -d)
trap 'rm -rf "$taken"' EXIT
/usr/bin/python3 tests/fleet/browser/fleet_page_browser.py --fleet "$build/xingye-fleet" \
    --sim "$build/xingye-sim" --pictures "$taken"
mkdir -p "$out"
# The guide keeps each picture under 40 KB: fewer colours for one with much text.
for picture in "$taken"/fleet-page-*.png; do
    kept="$out/$(basename "$picture")"
    for colours in 256 128 64 32; do
        pngquant --force --strip --speed 1 "$colours" --output "$kept" "$picture"
        [ "$(stat -c %s "$kept")" -lt 40960 ] && break
    done
done
ls -l "$out"/fleet-page-*.png
