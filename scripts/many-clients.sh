#!/usr/bin/env bash
# Many accounts on one machine: one simulator serving N accounts and N clients, each with a
# working folder of its own, signed in one after another and fighting wild battles for MINUTES.
# Then a table of what they cost together and how late their pauses ended.
#
#   scripts/many-clients.sh N MINUTES [xvfb|offscreen]   (build first: ./run demo)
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

clients=${1:?usage: scripts/many-clients.sh N MINUTES [xvfb|offscreen]}
minutes=${2:?usage: scripts/many-clients.sh N MINUTES [xvfb|offscreen]}
screen=${3:-xvfb}
for b in build/xingye build/xingye-sim build/xingye-signin; do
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
# One display server for all clients, as on a desktop: their windows' pixels live in memory the
# server shares with them, not once in every client.
display=
for n in $(seq 90 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=$n; break; }
done
[ -n "$display" ] || { echo "many-clients: no free display number" >&2; exit 1; }
# An X server takes 256 connections by default, one per client (and one per sign-in helper while
# it runs): past about 250 clients the display, not the client, would be the limit.
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp -maxclients 2048 >"$run/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
export DISPLAY=":$display"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
fi
if [ "$(id -u)" -eq 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
    export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:-} --no-sandbox"
fi


build/xingye-sim --accounts "$clients" --auto-sign-in --write-config "$run/config.ini" \
    --pause-figures "$run/pauses.txt" >"$run/simulator.log" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -s "$run/config.ini" ] && break; sleep 0.1; done
[ -s "$run/config.ini" ] || { echo "many-clients: the simulator did not start" >&2; exit 1; }

# The sign-in helper is the client's child until the web sign-in is done.
signin_helper_of() { pgrep -P "$1" -f xingye-signin 2>/dev/null || true; }

echo "Signing in $clients clients one after another ..."
sign_in_start=$(date +%s)
for i in $(seq 1 "$clients"); do
    work="$run/client-$i"
    mkdir -p "$work"
    client=build/xingye
    [ -n "${XY_COMPARE:-}" ] && [ $((i % 2)) -eq 1 ] && client=$XY_COMPARE
    "$client" --workdir "$work" --config "$run/config.ini" --start wild \
        >"$work/client.log" 2>&1 &
    pid=$!
    pids+=("$pid")
    # Its helper comes, signs in and goes (60 s at most).
    seen=0
    for _ in $(seq 600); do
        kill -0 "$pid" 2>/dev/null || break
        if [ -n "$(signin_helper_of "$pid")" ]; then seen=1
        elif [ $seen -eq 1 ]; then break; fi
        sleep 0.1
    done
done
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
