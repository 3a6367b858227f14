#!/usr/bin/env bash
# Starts the game simulator and the client against it (see README).
set -euo pipefail
cd "$(dirname "$0")/.."
# A picture of every window in build/screenshots/ (under Xvfb when there is no display).
if [ -x build/xingye ]; then
    scripts/screenshots.sh build/screenshots
fi
if [ ! -x build/xingye ] || [ ! -x build/xingye-sim ]; then
    echo "The demo needs build/xingye and build/xingye-sim; this build does not have them yet."
    exit 0
fi
exec scripts/run-demo.sh
