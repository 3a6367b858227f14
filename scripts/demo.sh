#!/usr/bin/env bash
# The demo: the game simulator on loopback and the client against it.
#
# With a display a person signs in on the simulator's login page (account 123456, password
# xingye) and plays. Without one the simulator's login page signs in by itself, the client runs
# under Xvfb, and pictures of every window, of the sign-in window and of the logged-in main window
# are saved in build/screenshots/; then a second simulator's two accounts are played from the
# accounts window (build/screenshots/accounts-window.png). The client's packet log is
# build/demo/client-packets.txt, the simulator's (written when it stops)
# build/demo/simulator-packets.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

# One demo at a time: a second one would share the first's simulator settings, working folder and
# pictures. The lock is taken before anything is written and held by the demo and all it starts.
demo=${XY_DEMO_DIR:-build/demo}
mkdir -p "$demo"
exec 9>>"$demo/demo.lock"
if ! flock -n 9; then
    echo "demo: 另一个演示正在运行（$demo 已被占用），请等它结束再试。" >&2
    echo "demo: another demo is running in $demo; wait until it ends." >&2
    exit 1
fi

if [ ! -x build/xingye ] || [ ! -x build/xingye-sim ]; then
    echo "demo: build/xingye and build/xingye-sim are missing; build them first" >&2
    exit 1
fi

# The sign-in browser is Chromium, which refuses to run as root inside its sandbox.
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
    export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --no-sandbox"
fi

rm -f "$demo/config.ini"

has_display() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }

# Both sides log every packet in the same line format, to be laid side by side. Levels move every
# few battles, so that the statistics have level-ups to show.
sim_args=(--write-config "$demo/config.ini" --hex-log "$demo/simulator-packets.txt"
    --battles-per-level 4)
# Without a display the demo also shows a reconnection: the client's options turn it on, and the
# server drops the connection after the sixth battle (the temple run and the first wild loop
# fight four, the wild loop started again two more).
has_display || sim_args+=(--auto-sign-in --drop-after-battles "${DEMO_DROP_AFTER_BATTLES:-6}")
build/xingye-sim "${sim_args[@]}" >"$demo/simulator.log" 2>&1 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true' EXIT

for _ in $(seq 100); do
    [ -s "$demo/config.ini" ] && break
    sleep 0.1
done
if [ ! -s "$demo/config.ini" ]; then
    echo "demo: the simulator did not start; see $demo/simulator.log" >&2
    exit 1
fi
echo "Simulator running; its settings are in $demo/config.ini"

client=(build/xingye --workdir "$demo/work" --config "$demo/config.ini"
    --packet-log "$demo/client-packets.txt")
if has_display; then
    echo "Sign in with account 123456 and password xingye."
    "${client[@]}"
else
    scripts/screenshots.sh build/screenshots
    mkdir -p "$demo/work"
    printf '[reconnect]\nenabled = true\nmax_attempts = 5\n' >"$demo/work/options.ini"
    echo "No display: signing in by itself under Xvfb ..."
    xvfb-run -a -s "-screen 0 1280x1024x24" "${client[@]}" --capture build/screenshots
    echo "Sign-in, logged-in main window, map window, warehouse, pet bag, fast levelling, credit farming, wild battles and statistics:"
    ls -1 build/screenshots/sign-in-window.png build/screenshots/main-window-logged-in.png \
        build/screenshots/map-window-arena.png build/screenshots/warehouse-window.png \
        build/screenshots/pet-bag-window.png build/screenshots/pet-bag-candidates.png \
        build/screenshots/fast-levelling-running.png \
        build/screenshots/main-window-fast-levelling.png \
        build/screenshots/credit-window-farming.png \
        build/screenshots/wild-battle-window-running.png \
        build/screenshots/main-window-battle-log.png \
        build/screenshots/packet-log-window.png build/screenshots/reconnect-status-log.png \
        build/screenshots/statistics-window.png

    # The accounts window over two accounts of a simulator of their own, each with a working
    # folder of its own, started one after another and fighting wild battles.
    accounts=$demo/accounts
    rm -rf "$accounts"
    mkdir -p "$accounts/account-1" "$accounts/account-2"
    build/xingye-sim --accounts 2 --auto-sign-in --write-config "$accounts/config.ini" \
        >"$accounts/simulator.log" 2>&1 &
    accounts_sim_pid=$!
    trap 'kill "$sim_pid" "$accounts_sim_pid" 2>/dev/null || true
        wait "$sim_pid" "$accounts_sim_pid" 2>/dev/null || true' EXIT
    for _ in $(seq 100); do
        [ -s "$accounts/config.ini" ] && break
        sleep 0.1
    done
    if [ ! -s "$accounts/config.ini" ]; then
        echo "demo: the accounts' simulator did not start; see $accounts/simulator.log" >&2
        exit 1
    fi
    printf '[folders]\nsize=2\n1\\path=%s\n2\\path=%s\n' \
        "$PWD/$accounts/account-1" "$PWD/$accounts/account-2" >"$accounts/accounts.ini"
    echo "The accounts window: two accounts signing in one after another, then fighting ..."
    xvfb-run -a -s "-screen 0 1280x1024x24" build/xingye-accounts \
        --accounts-file "$accounts/accounts.ini" --config "$accounts/config.ini" --start wild \
        --capture build/screenshots/accounts-window.png
    echo "The accounts window with both accounts' state, their sums and the experience plot:"
    ls -1 build/screenshots/accounts-window.png
fi
