#!/usr/bin/env bash
# A day of hostile unattended play on the scaled clock, and what the client's memory did:
#
#   scripts/memory-day.sh [HOURS] [xy_memory_day options ...]      (build first: ./run bench)
#
# The whole client plays the wild battle loop with reconnection on against the simulator in a
# process of its own; the server drops the connection every 10 minutes of the game's clock and the
# game closes for 11 minutes every 6 hours; push messages go to a service that never answers
# (bench/memory_day.cpp says more). HOURS of the game's clock (24 by default) take about 20 s an
# hour at the default scale of 0.005. One line an hour, then the summary: the client's own memory
# (its heap and its other anonymous maps, which no other process shares) from the end of the first
# hour to the end, and its private memory, which also holds the pages of libraries that no other
# process maps at that moment, so that it moves with what else runs on the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bench=build/bench/xy_memory_day
[ -x "$bench" ] || { echo "memory-day: $bench is missing; build first (./run bench)" >&2; exit 1; }
hours=${1:-24}
[ $# -gt 0 ] && shift
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$bench" --hours "$hours" --detail "$@" 2>/dev/null | tee "$log"
awk '
    / heap=/ {
        for (i = 1; i <= NF; i++) {
            if ($i ~ /^heap=/) heap = substr($i, 6)
            if ($i ~ /^anon=/) anon = substr($i, 6)
        }
        own = heap + anon
        if (!first) { first = 1; h0 = $1; own0 = own; priv0 = $2; threads0 = $5 }
        h1 = $1; own1 = own; priv1 = $2; threads1 = $5; battles = $6
        if (own > most) most = own
    }
    END {
        if (!first) { print "memory-day: no hour was measured" > "/dev/stderr"; exit 1 }
        printf "hours %d to %d, %d battles: own memory %.2f -> %.2f MiB (most %.2f), private %.2f -> %.2f MiB, threads %d -> %d\n",
            h0, h1, battles, own0 / 1024, own1 / 1024, most / 1024, priv0 / 1024, priv1 / 1024, threads0, threads1
    }' "$log"
