#!/usr/bin/env python3
"""The figures of scripts/many-clients.sh --headless, read in one process for all clients.

  many_clients_figures.py sample PIDS OUT      one JSON line per client of PIDS ("pid kind")
  many_clients_figures.py ports ZONE_PORT OUT  the client port of every zone connection -> kind
  many_clients_figures.py status-count JSON... how many answered, logged in, in the wild loop
  many_clients_figures.py report RUN           the table, from the files the script left in RUN

Memory is read from /proc/PID/smaps_rollup: Pss (the client's share of every page it maps) and
Private_Clean + Private_Dirty (pages no other process maps). CPU is utime + stime of
/proc/PID/stat (threads that ended included) and, per living thread, the scheduler's record.
"""

import json
import os
import re
import subprocess
import sys


def rollup(pid):
    fields = {}
    try:
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 2 and parts[0].endswith(":"):
                    fields[parts[0][:-1]] = int(parts[1])
    except OSError:
        return None
    return fields


def cpu_ticks(pid):
    """utime and stime: in the program and in the kernel on its behalf."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            text = f.read()
    except OSError:
        return None, None
    # The name is in parentheses and may hold spaces: count the fields after it.
    after = text[text.rindex(")") + 2:].split()
    return int(after[11]), int(after[12])


def cpu_ns(pid):
    total = 0
    try:
        for task in os.listdir(f"/proc/{pid}/task"):
            try:
                with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                    total += int(f.read().split()[0])
            except OSError:
                pass
    except OSError:
        return None
    return total


def threads(pid):
    try:
        return len(os.listdir(f"/proc/{pid}/task"))
    except OSError:
        return 0


def sample(pids_file, out_file):
    with open(pids_file) as f, open(out_file, "w") as out:
        for line in f:
            pid, kind = line.split()
            fields = rollup(pid)
            row = {"pid": int(pid), "kind": kind, "alive": fields is not None}
            if fields is not None:
                user, system = cpu_ticks(pid)
                row.update(pss=fields.get("Pss", 0), rss=fields.get("Rss", 0),
                           private=fields.get("Private_Clean", 0) + fields.get("Private_Dirty", 0),
                           ticks=(user or 0) + (system or 0), system=system or 0, ns=cpu_ns(pid),
                           threads=threads(pid))
            out.write(json.dumps(row) + "\n")


def ports(zone_port, out_file):
    """Which program holds each client end of a zone connection (for the wire's figures)."""
    text = subprocess.run(["ss", "-tnpH", "state", "established", f"( dport = :{zone_port} )"],
                          capture_output=True, text=True, check=False).stdout
    with open(out_file, "w") as out:
        for line in text.splitlines():
            fields = line.split()
            if len(fields) < 4:
                continue
            port = fields[2].rsplit(":", 1)[-1]
            name = re.search(r'\(\("([^"]+)"', line)
            kind = "headless" if name and name.group(1) == "xingye-headless" else "windowed"
            out.write(f"{port} {kind}\n")


def status_count(files):
    answered = logged_in = wild = 0
    for name in files:
        try:
            with open(name) as f:
                rows = json.load(f)
        except (OSError, ValueError):
            continue
        for row in rows:
            if row.get("running") and "phase" in row:
                answered += 1
                logged_in += row.get("phase") == "logged-in"
                wild += row.get("loop") == "wild"
    print(answered, logged_in, wild)


def read_json_lines(path):
    try:
        with open(path) as f:
            return [json.loads(line) for line in f if line.strip()]
    except OSError:
        return []


def read_values(path):
    values = {}
    try:
        with open(path) as f:
            for line in f:
                parts = line.split(None, 1)
                if len(parts) == 2:
                    values[parts[0]] = parts[1].strip()
    except OSError:
        pass
    return values


def spread(values):
    """median, 99th percentile and worst (the figures' own rule: index n*99/100)."""
    if not values:
        return None
    v = sorted(values)
    n = len(v)
    return v[n // 2], v[min(n - 1, n * 99 // 100)], v[-1], v[0]


def pause_table(path):
    """Per-pause lateness by name (account or client port) and the per-name summary lines."""
    pauses, summary, section = [], [], 0
    try:
        with open(path) as f:
            for line in f:
                fields = line.split()
                if not fields:
                    continue
                if fields[0] == "account":
                    section += 1
                    continue
                if section == 1 and len(fields) == 2:
                    pauses.append((fields[0], float(fields[1])))
                elif section == 2 and len(fields) == 8 and fields[0] != "all":
                    summary.append(fields)
    except OSError:
        return None, None
    return pauses, summary


def mib(kib):
    return kib / 1024.0


def line(label, value):
    print(f"{label + ':':<58} {value}")


def pause_lines(where, pauses):
    s = spread(pauses)
    if s is None:
        line(f"pauses late ({where})", "none measured")
        return
    median, p99, worst, least = s
    line(f"pauses late ({where})",
         f"median {median:.3f} ms, p99 {p99:.3f} ms, worst {worst:.3f} ms ({len(pauses)} pauses)")
    line(f"shortest pause ({where})", "none short" if least >= 0 else f"{-least:.3f} ms short")


def report(run):
    info = read_values(f"{run}/info.txt")
    start = {r["pid"]: r for r in read_json_lines(f"{run}/start.jsonl")}
    end = read_json_lines(f"{run}/end.jsonl")
    seconds = float(info["play_end"]) - float(info["play_start"])
    hz = os.sysconf("SC_CLK_TCK")
    kinds = [k for k in ("headless", "windowed") if any(r["kind"] == k for r in end)]
    print()
    line("machine", info.get("machine", "?"))
    line("load average before / while playing / after", f"{info.get('load_before', '?')} / "
         f"{info.get('load_playing', '?')} / {info.get('load_after', '?')}")
    line("file descriptors per process (soft / hard)", info.get("fd_limit", "?"))
    line("played", f"{seconds:.0f} s")
    for kind in kinds:
        rows = [r for r in end if r["kind"] == kind]
        alive = [r for r in rows if r["alive"] and r["pid"] in start and start[r["pid"]]["alive"]]
        print(f"\n{kind} clients: {len(rows)}")
        if not alive:
            continue
        for label, key in (("private memory per client", "private"), ("PSS per client", "pss"),
                           ("resident memory per client", "rss")):
            s = spread([r[key] for r in alive])
            line(f"{label} at the end (median / p99 / max)",
                 f"{mib(s[0]):.2f} / {mib(s[1]):.2f} / {mib(s[2]):.2f} MiB")
        begin = spread([start[r["pid"]]["private"] for r in alive])
        line("private memory per client at the start (median / max)",
             f"{mib(begin[0]):.2f} / {mib(begin[2]):.2f} MiB")
        line("all clients together (sum of PSS) at the end",
             f"{mib(sum(r['pss'] for r in alive)):.0f} MiB "
             f"({mib(sum(r['pss'] for r in alive)) / 1024:.2f} GiB)")
        s = spread([r["threads"] for r in alive])
        line("threads per client (median / max)", f"{s[0]} / {s[2]}")
        ticks = sum(r["ticks"] - start[r["pid"]]["ticks"] for r in alive)
        system = sum(r["system"] - start[r["pid"]]["system"] for r in alive)
        line("CPU per client, mean over all (utime + stime)",
             f"{100.0 * ticks / hz / seconds / len(alive):.4f} % of one core "
             f"({100.0 * system / max(ticks, 1):.0f} % of it in the kernel)")
        ns = [(r["ns"] - start[r["pid"]]["ns"]) / seconds / 1e7 for r in alive]
        s = spread(ns)
        line("CPU per client (scheduler; median / p99 / max)",
             f"{s[0]:.4f} / {s[1]:.4f} / {s[2]:.4f} % of one core")
        line("CPU of all clients together", f"{100.0 * ticks / hz / seconds:.1f} % of one core")
        line("exec to logged in, kept sign-in (median / max of the first)",
             info.get(f"exec_{kind}", "not measured"))
    print()
    line("memory of all clients together (sum of PSS)",
         f"{mib(sum(r['pss'] for r in end if r['alive'])) / 1024:.2f} GiB")
    line("machine's memory in use, before the start / while playing",
         f"{info.get('used_before', '?')} / {info.get('used_playing', '?')} GiB")
    line("kernel's memory while playing", info.get("kernel_playing", "?"))
    line("first start to all playing (the simulator's count)", info.get("all_playing", "?"))
    line("control channels: answered / logged in / in the wild loop", info.get("channels", "?"))
    line("simulator's CPU while they played", f"{info.get('sim_cpu', '?')} "
         f"({info.get('zone_threads', '?')} zone threads)")

    lost = [f"client pid {r['pid']} ({r['kind']}) ended" for r in end if not r["alive"]]
    wire, _ = pause_table(f"{run}/wire-pauses.txt")
    if wire is not None:
        port_kind = read_values(f"{run}/ports.txt")
        pause_lines("on the wire, all", [late for _, late in wire])
        if len(kinds) > 1:
            for kind in kinds:
                pause_lines(f"on the wire, {kind}",
                            [late for port, late in wire if port_kind.get(port) == kind])
    else:
        line("pauses on the wire", "not measured (see wire-pauses.log)")
    sim, summary = pause_table(f"{run}/pauses.txt")
    if sim is not None:
        pause_lines("simulator's record", [late for _, late in sim])
        headless = int(info.get("headless_clients", "0"))
        first = 100001
        line("battles", sum(int(f[1]) for f in summary))
        for f in summary:
            kind = "headless" if int(f[0]) < first + headless else "windowed"
            if int(f[1]) == 0 or f[7] == "-" or float(f[7]) > 30:
                lost.append(f"account {f[0]} ({kind}): {f[1]} battles, last {f[7]} s before the end")
    if os.path.exists(f"{run}/wire-pauses.log") and os.path.getsize(f"{run}/wire-pauses.log"):
        with open(f"{run}/wire-pauses.log") as f:
            for text in f:
                print("  " + text.rstrip())
    if lost:
        line("fell out or stopped early", len(lost))
        for text in lost[:20]:
            print("  " + text)
    else:
        line("fell out or stopped early", "none")


def main():
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "sample" and len(sys.argv) == 4:
        sample(sys.argv[2], sys.argv[3])
    elif command == "ports" and len(sys.argv) == 4:
        ports(sys.argv[2], sys.argv[3])
    elif command == "status-count":
        status_count(sys.argv[2:])
    elif command == "report" and len(sys.argv) == 3:
        report(sys.argv[2])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    main()
