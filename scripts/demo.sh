#!/usr/bin/env bash
# The demo: the game simulator on loopback and the client against it.
#
# With a display a person signs in on the simulator's login page (account 123456, password
# xingye) and plays. Without one the simulator's login page signs in by itself, the client runs
# under Xvfb and saves a picture of every window, as designed and in play; then a second
# simulator's two accounts are played from the accounts window.
#
# Everything the run makes goes into a folder of its own, demo-run/ (XY_DEMO_DIR chooses another):
#   pictures/     the windows' pictures (PNG) of the last run that finished; a new run makes its
#                 own in pictures.new/ and they take the place of the old ones once it has finished
#   figures.txt   how long the login page took and what the client's processes held
#   logs/         the client's and the sign-in browser's output, the simulators', and both sides'
#                 packet logs (client-packets.txt, simulator-packets.txt)
#   work/         the client's working folder; config.ini, the simulator's settings for it
#   accounts/     the accounts window's two working folders and its settings
set -euo pipefail
cd "$(dirname "$0")/.."

# One demo at a time: a second one would share the first's simulator settings, working folder and
# pictures. The lock is taken before anything is written and held by the demo and all it starts.
demo=${XY_DEMO_DIR:-demo-run}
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

# The last results stay until this run has its own: its pictures go into pictures.new/ first.
kept_pictures=$demo/pictures
pictures=$demo/pictures.new
logs=$demo/logs
# A fresh run: only what an earlier run made is removed.
rm -rf "$pictures" "$logs" "$demo/work" "$demo/accounts" "$demo/config.ini" "$demo/figures.txt"
mkdir -p "$pictures" "$logs"

has_display() { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }
png_count() { find "$1" -name '*.png' 2>/dev/null | wc -l; }

# Where the results are, said when the demo ends, however it ends.
results() {
    local status=$?
    trap - EXIT
    kill "${sim_pid:-}" "${accounts_sim_pid:-}" 2>/dev/null || true
    wait "${sim_pid:-}" "${accounts_sim_pid:-}" 2>/dev/null || true
    echo
    if [ "$status" -ne 0 ]; then
        echo "The demo did not finish (exit $status); what it made so far is in $demo/:"
    else
        echo "The demo's results are in $demo/:"
    fi
    # A finished run's pictures take the place of the last ones; an unfinished run's stay beside
    # them, and the last ones are kept.
    local made_now=no
    if [ "$status" -eq 0 ] && [ "$(png_count "$pictures")" -gt 0 ]; then
        rm -rf "$kept_pictures"
        mv "$pictures" "$kept_pictures"
        made_now=yes
    elif [ "$(png_count "$pictures")" -eq 0 ]; then
        rm -rf "$pictures"
    fi
    if [ -d "$pictures" ]; then
        echo "  pictures  $pictures/ ($(png_count "$pictures") PNG files of this unfinished run)"
    fi
    if [ "$(png_count "$kept_pictures")" -gt 0 ]; then
        local whose="PNG files"
        [ "$made_now" = no ] && whose="PNG files of an earlier run, kept"
        echo "  pictures  $kept_pictures/ ($(png_count "$kept_pictures") $whose)"
    elif [ ! -d "$pictures" ]; then
        echo "  pictures  none"
    fi
    [ -s "$demo/figures.txt" ] && echo "  figures   $demo/figures.txt"
    echo "  logs      $logs/ (client.log: the client and its sign-in browser; simulator.log;"
    echo "            client-packets.txt and simulator-packets.txt: every packet of both sides)"
    exit "$status"
}
trap results EXIT

# Both sides log every packet in the same line format, to be laid side by side. Levels move every
# few battles, so that the statistics have level-ups to show.
sim_args=(--write-config "$demo/config.ini" --hex-log "$logs/simulator-packets.txt"
    --battles-per-level 4)
# Without a display the demo also shows a reconnection: the client's options turn it on, and the
# server drops the connection after the sixth battle (the temple run and the first wild loop
# fight four, the wild loop started again two more).
has_display || sim_args+=(--auto-sign-in --drop-after-battles "${DEMO_DROP_AFTER_BATTLES:-6}")
build/xingye-sim "${sim_args[@]}" >"$logs/simulator.log" 2>&1 &
sim_pid=$!

for _ in $(seq 100); do
    [ -s "$demo/config.ini" ] && break
    sleep 0.1
done
if [ ! -s "$demo/config.ini" ]; then
    echo "demo: the simulator did not start; see $logs/simulator.log" >&2
    exit 1
fi
echo "Simulator running; its settings are in $demo/config.ini"

client=(build/xingye --workdir "$demo/work" --config "$demo/config.ini"
    --packet-log "$logs/client-packets.txt")
if has_display; then
    echo "Sign in with account 123456 and password xingye (the client's output: $logs/client.log)."
    "${client[@]}" >"$logs/client.log" 2>&1
else
    echo "Pictures of every window as designed ..."
    scripts/screenshots.sh "$pictures" >"$logs/screenshots.log" 2>&1
    mkdir -p "$demo/work"
    printf '[reconnect]\nenabled = true\nmax_attempts = 5\n' >"$demo/work/options.ini"
    echo "No display: signing in by itself under Xvfb, then playing every feature in turn ..."
    xvfb-run -a -s "-screen 0 1280x1024x24" "${client[@]}" --capture "$pictures" \
        >"$logs/client.log" 2>&1
    [ -f "$pictures/figures.txt" ] && mv "$pictures/figures.txt" "$demo/figures.txt"

    # The accounts window over two accounts of a simulator of their own, each with a working
    # folder of its own, started one after another and fighting wild battles.
    accounts=$demo/accounts
    mkdir -p "$accounts/account-1" "$accounts/account-2"
    build/xingye-sim --accounts 2 --auto-sign-in --write-config "$accounts/config.ini" \
        >"$logs/accounts-simulator.log" 2>&1 &
    accounts_sim_pid=$!
    for _ in $(seq 100); do
        [ -s "$accounts/config.ini" ] && break
        sleep 0.1
    done
    if [ ! -s "$accounts/config.ini" ]; then
        echo "demo: the accounts' simulator did not start; see $logs/accounts-simulator.log" >&2
        exit 1
    fi
    # The first account has a plan of the day, which its row shows in the column 计划.
    cat >"$accounts/account-1/plan.ini" <<'PLAN'
[plan]
version = 1
repeat = daily
[task1]
kind = wild
until = minutes:60
[task2]
kind = credit
project = 2
until = at:23:00
PLAN
    # Absolute, whether XY_DEMO_DIR is or not.
    accounts_path=$(cd "$accounts" && pwd)
    printf '[folders]\nsize=2\n1\\path=%s\n2\\path=%s\n' \
        "$accounts_path/account-1" "$accounts_path/account-2" >"$accounts/accounts.ini"
    echo "The accounts window: two accounts signing in one after another, then fighting ..."
    xvfb-run -a -s "-screen 0 1280x1024x24" build/xingye-accounts \
        --accounts-file "$accounts/accounts.ini" --config "$accounts/config.ini" --start wild \
        --capture "$pictures/accounts-window.png" >"$logs/accounts.log" 2>&1
fi
