#!/usr/bin/env bash
# Many accounts on one machine: one simulator serving N accounts and N clients, each with a
# working folder of its own, signed in one after another and fighting wild battles for MINUTES.
# Then a table of what they cost together and how late their pauses ended.
#
#   scripts/many-clients.sh [--kept] [--at-once K] N MINUTES [xvfb|offscreen]
#                                                        (build first: ./run demo)
#   scripts/many-clients.sh --headless N [--windowed M] [--rate R] MINUTES
#
# --headless: N headless clients with sign-ins the simulator writes (no browser), and M windowed
# ones beside them; see scripts/many-headless.sh.
#
# Sign-ins that need the browser run K at a time (--at-once, default 3, or XY_SIGN_INS_AT_ONCE);
# the next client starts as soon as one of them has logged in. --kept signs every account in
# once, ends the clients, and starts them all again over the same working folders with the
# sign-ins they kept: no browser at all. Both rounds say how long it took from the first start
# to all playing; the kept round also how long one client took from exec to logged in.
#
# xvfb (the default): one display server for all clients, as on a desktop; offscreen: no display
# server, every client draws into its own memory.
#
# Memory is read from /proc/PID/smaps_rollup: Pss (the client's share of the pages it maps,
# shared library pages split between the processes that map them; their sum is what the machine
# spends) and Private_Clean + Private_Dirty (pages no other process maps). CPU is utime + stime
# of all clients over the playing time, as a percentage of one core. The pauses are measured on
# the wire (a capture of the loopback traffic to the zone port by build/xingye-wire-pauses, which
# needs the right to capture: root or CAP_NET_RAW) and on the simulator's record (how much later
# than scripted each battle message was read; that adds whatever the simulator's one thread was
# doing when the message came).
#
# XY_COMPARE=PATH runs every other client (the 1st, 3rd, ...) from another build's client, which
# must sit beside a sign-in helper (build/xingye-signin will do: copy it into build/ under another
# name), and prints both halves' CPU from the scheduler's record: two runs of one build can differ
# by a tenth on a shared machine, two builds played side by side far less.
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: scripts/many-clients.sh [--kept] [--at-once K] N MINUTES [xvfb|offscreen]"
if [ "${1:-}" = --headless ]; then
    shift
    exec scripts/many-headless.sh "$@"
fi
kept=0
at_once=${XY_SIGN_INS_AT_ONCE:-3}
while [ $# -gt 0 ]; do
    case "$1" in
    --kept) kept=1; shift ;;
    --at-once) at_once=${2:?$usage}; shift 2 ;;
    --*) echo "$usage" >&2; exit 2 ;;
    *) break ;;
    esac
done
[[ "$at_once" =~ ^[1-9][0-9]*$ ]] || { echo "many-clients: --at-once is a number from 1" >&2; exit 2; }
clients=${1:?$usage}
minutes=${2:?$usage}
screen=${3:-xvfb}
for b in build/xingye build/xingye-sim build/xingye-signin build/xingye-ctl; do
    [ -x "$b" ] || { echo "many-clients: $b is missing; build first" >&2; exit 1; }
done

run=build/many-clients
rm -rf "$run"
mkdir -p "$run"

pids=()
sim_pid=
xvfb_pid=
end_all() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
    [ -n "${wire_pid:-}" ] && kill "$wire_pid" 2>/dev/null || true
    wait "${pids[@]}" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap end_all EXIT

if [ "$screen" = offscreen ]; then
    export QT_QPA_PLATFORM=offscreen
else
    . scripts/shared-display.sh
    start_shared_display "$run"
fi
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
    export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --no-sandbox"
fi


read -r -a sim_args <<<"${XY_SIM_ARGS:-}"
build/xingye-sim --accounts "$clients" --auto-sign-in --write-config "$run/config.ini" \
    --pause-figures "$run/pauses.txt" "${sim_args[@]+"${sim_args[@]}"}" >"$run/simulator.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -s "$run/config.ini" ] && break; sleep 0.1; done
[ -s "$run/config.ini" ] || { echo "many-clients: the simulator did not start" >&2; exit 1; }

# status_of DIR: the phase and the loop the folder's client reports (empty before it answers).
# The JSON answer: the table's words are the players' (Chinese), its keys and values are not.
status_of() {
    { build/xingye-ctl status --json "$1" 2>/dev/null || true; } | awk -F'"' '
        $2 == "phase" { phase = $4 } $2 == "loop" { loop = $4 }
        END { if (phase != "") print phase, (loop == "" ? "-" : loop) }'
}
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }

# start_client I: the client of working folder I, in the background.
start_client() {
    local work="$run/client-$1" client=build/xingye
    mkdir -p "$work"
    if [ -n "${XY_OPTIONS:-}" ] && [ ! -e "$work/options.ini" ]; then
        printf '%s\n' "$XY_OPTIONS" >"$work/options.ini"
    fi
    [ -n "${XY_COMPARE:-}" ] && [ $(($1 % 2)) -eq 1 ] && client=$XY_COMPARE
    "$client" --workdir "$work" --config "$run/config.ini" --start wild \
        >>"$work/client.log" 2>&1 &
    pids[$(($1 - 1))]=$!
}

# start_round: every client, at most $at_once of them signing in at a time (a client with a kept
# sign-in is past signing-in within a second); then waits until all play their wild loop.
start_round() {
    local round_start signing=() i folder still status
    round_start=$(now)
    for i in $(seq 1 "$clients"); do
        while [ ${#signing[@]} -ge "$at_once" ]; do
            still=()
            for folder in "${signing[@]}"; do
                status=$(status_of "$run/client-$folder")
                case "$status" in
                "" | signing-in* | no-answer* | not-running*)
                    kill -0 "${pids[$((folder - 1))]}" 2>/dev/null && still+=("$folder") ;;
                esac
            done
            signing=("${still[@]+"${still[@]}"}")
            if [ ${#signing[@]} -ge "$at_once" ]; then sleep 0.1; fi
        done
        start_client "$i"
        signing+=("$i")
    done
    echo "All $clients started after $(since "$round_start") s; waiting until all play ..."
    local playing=0
    for _ in $(seq 1200); do
        playing=0
        for i in $(seq 1 "$clients"); do
            [ "$(status_of "$run/client-$i" | awk '{ print $2 }')" = wild ] && playing=$((playing + 1))
        done
        [ "$playing" -eq "$clients" ] && break
        sleep 0.2
    done
    echo "$playing of $clients playing $(since "$round_start") s after the first start"
}

# end_clients: asks every client to end (as a closed main window: its sign-in is kept).
end_clients() {
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    wait "${pids[@]}" 2>/dev/null || true
    pids=()
}

sign_in_start=$(date +%s)
if [ "$kept" -eq 1 ]; then
    echo "Round 1: signing in $clients clients, $at_once at a time ..."
    start_round
    end_clients
    echo "Round 2: the same folders with their kept sign-ins ..."
    exec_start=$(now)
    start_client 1
    helper=no
    for _ in $(seq 3000); do
        [ -n "$(pgrep -P "${pids[0]}" -f xingye-signin 2>/dev/null || true)" ] && helper=yes
        case "$(status_of "$run/client-1")" in
        signing-in* | "" | no-answer* | not-running*) sleep 0.01 ;;
        *) break ;;
        esac
    done
    echo "one client with a kept sign-in: exec to logged in $(since "$exec_start") s" \
        "(sign-in helper started: $helper)"
    end_clients
    sign_in_start=$(date +%s)
fi
echo "Signing in $clients clients, $at_once at a time ..."
start_round
echo "Signed in after $(($(date +%s) - sign_in_start)) s; the loops start ..."
sleep 10

# rollup PID FIELD: kB of one smaps_rollup field, 0 when the process is gone.
rollup() { awk -v f="$2:" '$1 == f { print $2; found = 1 } END { if (!found) print 0 }' \
    "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }
private_kib() { echo $(($(rollup "$1" Private_Clean) + $(rollup "$1" Private_Dirty))); }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
threads() { awk '$1 == "Threads:" { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
# Nanoseconds on a CPU of the process's living threads (the scheduler's record).
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'; }

# sample FILE: one line per client: pid pss_kib private_kib cpu_ticks rss_kib threads cpu_ns
sample() {
    : >"$1"
    for pid in "${pids[@]}"; do
        echo "$pid $(rollup "$pid" Pss) $(private_kib "$pid") $(cpu_ticks "$pid")" \
            "$(rollup "$pid" Rss) $(threads "$pid") $(cpu_ns "$pid")" >>"$1"
    done
}

wire_pid=
zone_port=$(awk -F= '$1 == "zone_port" { print $2 }' "$run/config.ini")
if [ -x build/xingye-wire-pauses ] && [ -n "$zone_port" ]; then
    build/xingye-wire-pauses "$zone_port" $((minutes * 60)) "$run/wire-pauses.txt" \
        2>"$run/wire-pauses.log" &
    wire_pid=$!
fi

sample "$run/start.txt"
start_time=$(date +%s.%N)
echo "Playing for $minutes minute(s) ..."
sleep $((minutes * 60))
sample "$run/end.txt"
end_time=$(date +%s.%N)
[ -n "$wire_pid" ] && { kill "$wire_pid" 2>/dev/null || true; wait "$wire_pid" 2>/dev/null || true; }

kill "$sim_pid" 2>/dev/null || true
wait "$sim_pid" 2>/dev/null || true
sim_pid=

lost=()
for i in $(seq 1 "$clients"); do
    kill -0 "${pids[$((i - 1))]}" 2>/dev/null || lost+=("client $i (ended)")
done

hz=$(getconf CLK_TCK)
median_max() { sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "%.1f / %.1f", v[int((NR + 1) / 2)] / 1024, v[NR] / 1024 }'; }
pss_sum() { awk '{ s += $2 } END { printf "%.0f", s / 1024 }' "$1"; }
cpu_percent=$(paste "$run/start.txt" "$run/end.txt" | awk -v hz="$hz" -v t0="$start_time" \
    -v t1="$end_time" '{ s += $11 - $4 } END { printf "%.1f", 100 * s / hz / (t1 - t0) }')

echo
echo "clients: $clients, played: $minutes min"
printf '%-52s %s\n' "memory of all clients together (sum of Pss), start / end:" \
    "$(pss_sum "$run/start.txt") / $(pss_sum "$run/end.txt") MiB"
printf '%-52s %s\n' "private memory per client at the start (median / max):" \
    "$(awk '{ print $3 }' "$run/start.txt" | median_max) MiB"
printf '%-52s %s\n' "private memory per client at the end (median / max):" \
    "$(awk '{ print $3 }' "$run/end.txt" | median_max) MiB"
printf '%-52s %s\n' "resident memory per client at the end (median / max):" \
    "$(awk '{ print $5 }' "$run/end.txt" | median_max) MiB"
printf '%-52s %s\n' "threads per client at the end (median / max):" \
    "$(awk '{ print $6 * 1024 }' "$run/end.txt" | median_max | sed 's/\.0//g')"
printf '%-52s %s\n' "CPU of all clients together:" "$cpu_percent % of one core"
if [ -n "${XY_COMPARE:-}" ]; then
    paste "$run/start.txt" "$run/end.txt" | awk -v t0="$start_time" -v t1="$end_time" \
        -v other="$XY_COMPARE" '{ d = $14 - $7; if (NR % 2) { a += d; na++ } else { b += d; nb++ } }
        END { if (na && nb) printf "%-52s %.3f / %.3f ms (%s / build/xingye)\n",
            "CPU per client and second, side by side:", a / na / (t1 - t0) / 1e6,
            b / nb / (t1 - t0) / 1e6, other }'
fi
# pause_lines FILE WHERE: the figures' summary over all pauses.
pause_lines() {
    awk -v where="$2" '$1 == "all" { printf "%-52s median %s ms, 99th percentile %s ms, worst %s ms (%s pauses)\n", \
        "pauses ended late by (" where "):", $4, $5, $6, $3;
        short = ($7 == "-" || $7 + 0 >= 0) ? "none" : sprintf("%.3f ms short", -$7);
        printf "%-52s %s\n", "shortest pause (" where "):", short }' "$1"
}
if [ -s "$run/wire-pauses.txt" ]; then
    pause_lines "$run/wire-pauses.txt" "on the wire"
    [ -s "$run/wire-pauses.log" ] && sed 's/^/  /' "$run/wire-pauses.log"
else
    echo "pauses on the wire: not measured (build/xingye-wire-pauses needs root or CAP_NET_RAW;" \
        "see $run/wire-pauses.log)"
fi
if [ -s "$run/pauses.txt" ]; then
    pause_lines "$run/pauses.txt" "simulator's record"
    awk '$1 == "all" { printf "%-52s %s\n", "battles:", $2 }' "$run/pauses.txt"
    # An account that fought no battle in the last half minute stopped early.
    while read -r account battles _ _ _ _ _ age; do
        if [ "${battles:-0}" -eq 0 ] || [ "$age" = "-" ] ||
            awk -v a="$age" 'BEGIN { exit !(a + 0 > 30) }'; then
            lost+=("account $account (battles: $battles, last one ${age} s before the end)")
        fi
    done < <(awk '$1 ~ /^[0-9]+$/ && NF == 8' "$run/pauses.txt")
else
    echo "pauses: the simulator wrote no figures"
fi
if [ ${#lost[@]} -eq 0 ]; then
    echo "fell out or stopped early: none"
else
    echo "fell out or stopped early:"
    printf '  %s\n' "${lost[@]}"
fi
