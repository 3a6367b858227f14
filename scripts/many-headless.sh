#!/usr/bin/env bash
# N headless clients on one simulator, each with a working folder of its own and a kept sign-in
# the simulator wrote there (xingye-sim --write-sign-in DIR=ACCOUNT: no browser at all), fighting
# wild battles for MINUTES; with --windowed M, M windowed clients on one Xvfb beside them, on the
# same simulator, each kind measured on its own. Then a table of what they cost and how late
# their pauses ended (scripts/many_clients_figures.py reads /proc in one process for all clients).
#
#   scripts/many-clients.sh --headless N [--windowed M] [--rate R] MINUTES
#
# --rate R starts R clients a second (default: as fast as the shell starts them). The first five
# headless clients (and the first three windowed ones) are started one at a time and timed from
# exec to logged in through their control channels; the rest start after them. Whether all play
# is the simulator's own count (--count-file: accounts that sent a battle message in the last
# 10 s), not a question to every client; once all play, every control channel is asked once, 8
# xingye-ctl at a time. The pauses are measured on the wire (build/xingye-wire-pauses, root or
# CAP_NET_RAW) and on the simulator's record. The simulator serves the zone connections on a
# thread per 150 clients (at most 32, --zone-threads). XY_SIM_ARGS adds simulator arguments; XY_OPTIONS
# gives every working folder an options.ini; XY_PLAYING_TIMEOUT (seconds, default 600) is how
# long to wait for all to play.
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: scripts/many-clients.sh --headless N [--windowed M] [--rate R] MINUTES"
windowed=0
rate=0
clients=
minutes=
while [ $# -gt 0 ]; do
    case "$1" in
    --windowed) windowed=${2:?$usage}; shift 2 ;;
    --rate) rate=${2:?$usage}; shift 2 ;;
    --*) echo "$usage" >&2; exit 2 ;;
    *) if [ -z "$clients" ]; then clients=$1; else minutes=$1; fi; shift ;;
    esac
done
for value in "$clients" "$minutes" "$windowed" "$rate"; do
    [[ "$value" =~ ^[0-9]+$ ]] || { echo "$usage" >&2; exit 2; }
done
[ "$clients" -ge 1 ] && [ "$minutes" -ge 1 ] || { echo "$usage" >&2; exit 2; }
needed=(build/xingye-headless build/xingye-sim build/xingye-ctl)
[ "$windowed" -gt 0 ] && needed+=(build/xingye)
for b in "${needed[@]}"; do
    [ -x "$b" ] || { echo "many-clients: $b is missing; build first" >&2; exit 1; }
done
total=$((clients + windowed))
figures=scripts/many_clients_figures.py

# The simulator holds a socket per client and a few of its own: one process, total + 64
# descriptors. Raised to what the machine allows a process (ulimit -Hn).
hard=$(ulimit -Hn)
[ "$hard" = unlimited ] || ulimit -n "$hard"
if [ "$hard" != unlimited ] && [ $((total + 64)) -gt "$hard" ]; then
    echo "many-clients: $total clients need $((total + 64)) descriptors in the simulator;" \
        "this machine allows a process $hard (ulimit -Hn)" >&2
    exit 1
fi
# Every thread takes a process number: about five a client.
pid_max=$(cat /proc/sys/kernel/pid_max)
in_use=$(awk '{ split($4, threads, "/"); print threads[2] }' /proc/loadavg)
if [ $((in_use + total * 5)) -gt "$pid_max" ]; then
    echo "many-clients: $total clients take about $((total * 5)) threads; $in_use run already" \
        "and the machine numbers at most $pid_max (kernel.pid_max)" >&2
    exit 1
fi

run=build/many-headless
rm -rf "$run"
mkdir -p "$run"
info="$run/info.txt"
: >"$info"
say() { echo "$1 $2" >>"$info"; }
now() { date +%s.%N; }
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }'; }
used_gib() { awk '$1 == "MemTotal:" { t = $2 } $1 == "MemAvailable:" { a = $2 }
    END { printf "%.2f", (t - a) / 1048576 }' /proc/meminfo; }
load() { awk '{ print $1 }' /proc/loadavg; }
say machine "$(nproc) cores, $(awk '$1 == "MemTotal:" { printf "%.0f GiB", $2 / 1048576 }' \
    /proc/meminfo), $(. /etc/os-release && echo "$PRETTY_NAME")"
say fd_limit "$(ulimit -Sn) / $hard"
say load_before "$(load)"
say used_before "$(used_gib)"
say headless_clients "$clients"

pids=()
sim_pid=
xvfb_pid=
wire_pid=
end_all() {
    for pid in "${pids[@]+"${pids[@]}"}"; do kill "$pid" 2>/dev/null || true; done
    [ -n "$wire_pid" ] && kill "$wire_pid" 2>/dev/null || true
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
    # The display last: the windowed clients end through it.
    local pid
    for pid in "${pids[@]+"${pids[@]}"}" $sim_pid $wire_pid; do wait "$pid" 2>/dev/null || true; done
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap end_all EXIT

folder() { echo "$run/client-$1"; }
sign_ins=()
for i in $(seq 1 "$total"); do
    mkdir -p "$(folder "$i")"
    if [ -n "${XY_OPTIONS:-}" ]; then printf '%s\n' "$XY_OPTIONS" >"$(folder "$i")/options.ini"; fi
    sign_ins+=(--write-sign-in "$(folder "$i")=$((100000 + i))")
done
# A thread of the simulator waits in poll() over all its sockets and the kernel looks at every
# one of them at each wake-up: more than half the simulator's CPU with 1,000 clients on one
# thread. A thread per 150 clients (at most 32) keeps that small.
zone_threads=$(((total + 149) / 150))
[ "$zone_threads" -le 32 ] || zone_threads=32
say zone_threads "$zone_threads"
read -r -a sim_args <<<"${XY_SIM_ARGS:-}"
build/xingye-sim --accounts "$total" --write-config "$run/config.ini" --zone-threads "$zone_threads" \
    --pause-figures "$run/pauses.txt" --count-file "$run/count.txt" "${sign_ins[@]}" \
    "${sim_args[@]+"${sim_args[@]}"}" >"$run/simulator.log" 2>&1 &
sim_pid=$!
for _ in $(seq 1200); do
    grep -q '^xingye-sim is running' "$run/simulator.log" 2>/dev/null && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
done
grep -q '^xingye-sim is running' "$run/simulator.log" ||
    { echo "many-clients: the simulator did not start (see $run/simulator.log)" >&2; exit 1; }

if [ "$windowed" -gt 0 ]; then
    . scripts/shared-display.sh
    start_shared_display "$run"
fi

# start_client I: the client of working folder I in the background (headless up to N).
start_client() {
    local work client=build/xingye-headless kind=headless
    work=$(folder "$1")
    [ "$1" -gt "$clients" ] && { client=build/xingye; kind=windowed; }
    "$client" --workdir "$work" --config "$run/config.ini" --start wild >>"$work/client.log" 2>&1 &
    pids+=($!)
    echo "$! $kind" >>"$run/pids.txt"
}
phase_of() {
    build/xingye-ctl status --json "$1" 2>/dev/null | sed -n 's/^ *"phase": "\(.*\)",$/\1/p'
}
# timed_start I: starts client I and waits until its channel says logged in (in this shell, so
# that the client stays its child); the seconds it took are left in $elapsed.
timed_start() {
    local started
    started=$(now)
    start_client "$1"
    for _ in $(seq 2000); do
        [ "$(phase_of "$(folder "$1")")" = logged-in ] && break
        sleep 0.005
    done
    elapsed=$(awk -v a="$started" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }')
}
# exec_figures KIND FIRST COUNT: times COUNT clients one after another from FIRST.
exec_figures() {
    local times=() i
    for i in $(seq "$2" $(($2 + $3 - 1))); do
        timed_start "$i"
        times+=("$elapsed")
    done
    say "exec_$1" "$(printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 }
        END { printf "%.3f / %.3f s (%d clients, one at a time)", v[int((NR + 1) / 2)], v[NR], NR }')"
}

first_start=$(now)
timed_headless=$((clients < 5 ? clients : 5))
echo "Starting $clients headless clients (the first $timed_headless timed one at a time) ..."
exec_figures headless 1 "$timed_headless"
for i in $(seq $((timed_headless + 1)) "$clients"); do
    start_client "$i"
    if [ "$rate" -gt 0 ]; then sleep "$(awk -v r="$rate" 'BEGIN { print 1 / r }')"; fi
done
if [ "$windowed" -gt 0 ]; then
    timed_windowed=$((windowed < 3 ? windowed : 3))
    echo "Starting $windowed windowed clients ..."
    exec_figures windowed $((clients + 1)) "$timed_windowed"
    for i in $(seq $((clients + timed_windowed + 1)) "$total"); do start_client "$i"; done
fi
echo "All $total started after $(since "$first_start") s; waiting until all play ..."

playing=0
deadline=$(($(date +%s) + ${XY_PLAYING_TIMEOUT:-600}))
last_said=$(date +%s)
while [ "$(date +%s)" -lt "$deadline" ]; do
    playing=$(awk '$1 == "playing" { print $2 }' "$run/count.txt" 2>/dev/null || echo 0)
    [ "${playing:-0}" -ge "$total" ] && break
    if [ $(($(date +%s) - last_said)) -ge 15 ]; then
        echo "  $playing of $total playing after $(since "$first_start") s"
        last_said=$(date +%s)
    fi
    sleep 0.5
done
all_playing="$playing of $total playing $(since "$first_start") s after the first start"
echo "$all_playing"
say all_playing "$all_playing"

# Every channel once, eight xingye-ctl at a time, 200 folders each.
for i in $(seq 1 "$total"); do folder "$i"; done |
    xargs -P 8 -n 200 bash -c 'build/xingye-ctl status --json -- "$@" >"$0-$BASHPID.json" 2>/dev/null || true' \
        "$run/status"
say channels "$(python3 "$figures" status-count "$run"/status-*.json | awk -v n="$total" \
    '{ printf "%d / %d / %d of %d", $1, $2, $3, n }')"

zone_port=$(awk -F= '$1 == "zone_port" { print $2 }' "$run/config.ini")
if [ -x build/xingye-wire-pauses ]; then
    build/xingye-wire-pauses "$zone_port" $((minutes * 60)) "$run/wire-pauses.txt" \
        2>"$run/wire-pauses.log" &
    wire_pid=$!
fi
python3 "$figures" ports "$zone_port" "$run/ports.txt"
sim_ticks() { awk '{ print $14 + $15 }' "/proc/$sim_pid/stat"; }
sim_start=$(sim_ticks)
say play_start "$(now)"
python3 "$figures" sample "$run/pids.txt" "$run/start.jsonl"
echo "Playing for $minutes minute(s) ..."
# What the machine did meanwhile: run queue, blocked threads, reclaim (vmstat.txt).
vmstat 5 $((minutes * 12)) >"$run/vmstat.txt" 2>&1 &
vmstat_pid=$!
sleep $((minutes * 60 - 10))
say used_playing "$(used_gib)"
say load_playing "$(load)"
say kernel_playing "$(awk '$1 ~ /^(PageTables|KernelStack|Slab):$/ { printf "%s %.2f GiB, ", $1, $2 / 1048576 }' \
    /proc/meminfo | sed 's/, $//')"
sleep 10
python3 "$figures" sample "$run/pids.txt" "$run/end.jsonl"
say play_end "$(now)"
say sim_cpu "$(awk -v a="$sim_start" -v b="$(sim_ticks)" -v hz="$(getconf CLK_TCK)" \
    -v s=$((minutes * 60)) 'BEGIN { printf "%.1f %% of one core", 100 * (b - a) / hz / s }')"
say load_after "$(load)"
kill "$vmstat_pid" 2>/dev/null || true
if [ -n "$wire_pid" ]; then
    kill "$wire_pid" 2>/dev/null || true
    wait "$wire_pid" 2>/dev/null || true
    wire_pid=
fi
kill "$sim_pid" 2>/dev/null || true
wait "$sim_pid" 2>/dev/null || true
sim_pid=

echo
echo "clients: $clients headless, $windowed windowed; played: $minutes min"
python3 "$figures" report "$run" | tee "$run/report.txt"
