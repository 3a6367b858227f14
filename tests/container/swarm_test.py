#!/usr/bin/env python3
"""The image and the fleet on a one-node Docker Swarm, with an engine of the test's own.

   tests/container/swarm_test.py        (as root; ./run test runs it as a stage)

1. builds the image (dist/container/build-image.sh --engine docker): its size, its user, its
   volume, its health check;
2. deploys dist/swarm/xingye-stack.yml with the simulator (xingye-stack.sim.yml): 20 accounts
   across 3 replicas all play, each in exactly one task;
3. kills a task's container: the swarm starts another, whose accounts play again within 60 s
   with the sign-ins kept in their folders;
4. redeploys with 4 replicas, then 2: the accounts move, and no account is ever logged in twice
   at once (the simulator's log of every login and every connection's end says so);
5. a second container started on a folder that a task plays cannot play it (the folder lock).

Prints one line per step and the figures; "skipped: REASON" and exit 0 where the machine cannot
run containers; exit 1 on a failure. Everything it started is gone when it ends."""

import json
import os
import signal
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

sys.dont_write_bytecode = True  # no __pycache__ left in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from engine import Engine, Skip  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
STACK = "xytest"
ACCOUNTS = ["account-%d" % i for i in range(1, 21)]
SIZE_GOAL = 120_000_000
started = time.monotonic()


def say(text):
    print("[%3ds] %s" % (time.monotonic() - started, text), flush=True)


class Failure(Exception):
    pass


def check(condition, text):
    if not condition:
        raise Failure(text)


class Fleet:
    """The stack's tasks as their pages tell them: each on 127.0.0.1:(8685 + slot)."""

    def __init__(self, engine):
        self.engine = engine
        self.volume = os.path.join(engine.work, "root", "volumes", STACK + "_accounts", "_data")

    def token(self):
        try:
            with open(os.path.join(self.volume, ".xingye-fleet", "token")) as f:
                return f.read().strip()
        except OSError:
            return None

    def accounts_of(self, slot, token):
        request = urllib.request.Request("http://127.0.0.1:%d/api/accounts" % (8685 + slot),
                                         headers={"Authorization": "Bearer " + token})
        try:
            with urllib.request.urlopen(request, timeout=3) as answer:
                return json.load(answer)
        except (OSError, ValueError, urllib.error.URLError):
            return None

    def views(self, slots):
        """{slot: [account view …]} of the tasks that answer."""
        token = self.token()
        if not token:
            return {}
        views = {}
        for slot in slots:
            answer = self.accounts_of(slot, token)
            if answer is not None:
                views[slot] = answer
        return views

    def deploy(self, replicas):
        env = dict(self.engine.env, XINGYE_REPLICAS=str(replicas))
        result = subprocess.run(
            [self.engine.client, "stack", "deploy", "--resolve-image", "never",
             "-c", os.path.join(SOURCE, "dist/swarm/xingye-stack.yml"),
             "-c", os.path.join(SOURCE, "dist/swarm/xingye-stack.sim.yml"), STACK],
            env=env, capture_output=True, text=True, timeout=120)
        check(result.returncode == 0, "stack deploy: " + result.stderr.strip()[-500:])

    def running_slots(self):
        out = self.engine.out("ps", "--filter", "label=com.docker.swarm.service.name=%s_fleet" % STACK,
                              "--format", '{{.ID}} {{.Label "com.docker.swarm.task.name"}}')
        slots = {}
        for line in out.splitlines():
            container, name = line.split()
            slots[int(name.split(".")[1])] = container
        return slots


def playing(view):
    """Logged in and the wild battle loop has won a battle since this client started."""
    return view.get("phase") == "logged-in" and view.get("loop") == "wild" and \
        (view.get("battles") or 0) >= 1


def folder_name(view):
    return view.get("name", "")


def doubled_logins(engine):
    """Every account the simulator saw logged in on two connections at once, from its log."""
    sims = engine.out("ps", "-aq", "--filter", "label=com.docker.swarm.service.name=%s_sim" % STACK).split()
    out = "\n".join(engine.run("logs", sim, check=False, timeout=60).stdout for sim in sims)
    open_by_connection = {}
    doubled = []
    logins = 0
    for line in out.splitlines():
        words = line.split()
        if "[sim]" not in words:
            continue
        words = words[words.index("[sim]") + 1:]
        if len(words) < 3 or words[0] != "zone":
            continue
        connection = words[1].rstrip(":")
        if words[2:5] == ["logged", "in", "on"] and "account" in words:
            account = words[words.index("account") + 1]
            logins += 1
            if account in open_by_connection.values():
                doubled.append(account)
            open_by_connection[connection] = account
        elif words[2:4] == ["connection", "closed"]:
            open_by_connection.pop(connection, None)
    if logins == 0:
        print("the simulator's log begins:\n" + "\n".join(out.splitlines()[:15]))
    return doubled, logins


def check_no_double_login(engine, least):
    doubled, logins = doubled_logins(engine)
    check(logins >= least, "the simulator's log shows %d logins, not at least %d" % (logins, least))
    check(not doubled, "logged in twice at once: %s" % sorted(set(doubled)))
    return logins


class Watch:
    """Asks every task's page again and again. (A page tells what the folder's channel answers,
    whichever client answers it: whether two clients played one account at once is read from the
    simulator's log, which sees every login.)"""

    def __init__(self, fleet, slots):
        self.fleet = fleet
        self.slots = slots
        self.looks = 0

    def look(self):
        views = self.fleet.views(self.slots)
        self.looks += 1
        return views

    def until(self, condition, timeout, step=0.5):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            views = self.look()
            if condition(views):
                return views
            time.sleep(step)
        return None


def all_play_once(replicas):
    def condition(views):
        if sorted(views) != list(range(1, replicas + 1)):
            return False
        seen = [folder_name(v) for accounts in views.values() for v in accounts]
        if sorted(seen) != sorted(ACCOUNTS):
            return False
        return all(playing(v) for accounts in views.values() for v in accounts)
    return condition


def step_image(engine):
    say("building the image")
    t0 = time.monotonic()
    result = subprocess.run([os.path.join(SOURCE, "dist/container/build-image.sh"), "--engine",
                             "docker"], env=engine.env, capture_output=True, text=True, timeout=1500)
    build_seconds = time.monotonic() - t0
    check(result.returncode == 0, "build-image.sh failed:\n" + (result.stdout + result.stderr)[-2000:])
    probe = engine.run("run", "--rm", "--network", "none", "xingye:latest", "--version", check=False)
    if probe.returncode != 0:
        raise Skip("a container does not start here: " + probe.stderr.strip()[-300:])
    info = json.loads(engine.out("image", "inspect", "xingye:latest"))[0]
    config = info["Config"]
    size = info["Size"]
    say("image xingye:latest: %.1f MB, built in %.0f s (goals: 120 MB, 180 s)" % (size / 1e6, build_seconds))
    check(size <= SIZE_GOAL, "the image is %d bytes, over the goal of %d" % (size, SIZE_GOAL))
    check(config.get("User") == "xingye", "the image's user is %r" % config.get("User"))
    check("/data" in (config.get("Volumes") or {}), "no volume /data")
    check(config.get("Healthcheck", {}).get("Test", [None])[-1] == "/usr/lib/xingye/health-check",
          "no health check: %r" % config.get("Healthcheck"))
    check(engine.out("run", "--rm", "--network", "none", "--entrypoint", "id", "xingye:latest", "-u") == "1000", "uid is not 1000")
    check(engine.out("run", "--rm", "--network", "none", "-e", "TZ=America/New_York", "--entrypoint", "date",
                     "xingye:latest", "+%Z") in ("EST", "EDT"), "TZ is not honoured")
    # Off loopback without TLS the fleet refuses to start unless told so: the safe default.
    refused = engine.run("run", "--rm", "--network", "none", "xingye:latest", check=False)
    check(refused.returncode == 2, "the image's default command did not refuse plain HTTP")
    looked = engine.run("run", "--rm", "--network", "none", "--entrypoint", "test",
                        "xingye-test:latest", "-x", "/usr/bin/xingye-headless", check=False)
    check(looked.returncode in (0, 1), "the test image does not run: " + looked.stderr.strip()[-300:])
    return looked.returncode == 0


def say_cost(engine, fleet, views):
    """What each task costs as the engine counts it: memory (the fleet and its clients) and CPU."""
    names = {c: slot for slot, c in fleet.running_slots().items()}
    stats = engine.out("stats", "--no-stream", "--format", "{{.ID}} {{.MemUsage}} {{.CPUPerc}}",
                       *names, check=False, timeout=60)
    for line in stats.splitlines():
        words = line.split()
        slot = next((s for c, s in names.items() if c.startswith(words[0])), None)
        if slot in views:
            say("task %d: %d accounts, %s of memory, %s of a core" % (
                slot, len(views[slot]), words[1], words[-1]))


def step_deploy(engine, fleet):
    say("swarm: one node, the stack with the simulator")
    joined = engine.run("swarm", "init", "--advertise-addr", "127.0.0.1", check=False)
    if joined.returncode != 0:
        raise Skip("docker swarm init fails here: " + joined.stderr.strip()[-300:])
    fleet.deploy(0)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        kept = [a for a in ACCOUNTS if os.path.exists(os.path.join(fleet.volume, a, "sign-in.cookies"))]
        if os.path.exists(os.path.join(fleet.volume, "config.ini")) and len(kept) == len(ACCOUNTS):
            break
        time.sleep(0.5)
    else:
        raise Failure("the simulator did not write config.ini and the sign-ins: " +
                      engine.out("service", "logs", "--tail", "20", STACK + "_sim", check=False))
    t0 = time.monotonic()
    fleet.deploy(3)
    watch = Watch(fleet, [1, 2, 3])
    views = watch.until(all_play_once(3), 150)
    if views is None:
        raise Failure("20 accounts did not all play across 3 tasks within 150 s: %s\n%s" % (
            json.dumps({s: [(folder_name(v), v.get("phase")) for v in a] for s, a in watch.look().items()}),
            engine.out("service", "logs", "--tail", "30", STACK + "_fleet", check=False)))
    say("20 accounts play (a battle won each) across 3 tasks (%s) %.0f s after the deploy" % (
        "/".join(str(len(views[s])) for s in sorted(views)), time.monotonic() - t0))
    say_cost(engine, fleet, views)
    return views


def step_kill(engine, fleet, views):
    slot = max(views, key=lambda s: len(views[s]))
    moved = sorted(folder_name(v) for v in views[slot])
    container = fleet.running_slots()[slot]
    say("killing the container of task %d (%d accounts)" % (slot, len(moved)))
    t0 = time.monotonic()
    engine.run("kill", container)
    watch = Watch(fleet, [1, 2, 3])

    def back(views_now):
        again = [v for v in views_now.get(slot, []) if playing(v)]
        return fleet.running_slots().get(slot) not in (None, container) and \
            sorted(folder_name(v) for v in again) == moved
    check(watch.until(back, 90) is not None, "task %d's accounts did not play again" % slot)
    seconds = time.monotonic() - t0
    say("a new task %d plays its %d accounts again %.1f s after the kill (goal 60 s)" % (slot, len(moved), seconds))
    check(seconds <= 60, "%.1f s is over 60 s" % seconds)
    check_no_double_login(engine, len(ACCOUNTS) + len(moved))


def step_scale(fleet, replicas, before):
    engine = fleet.engine
    say("redeploying with %d replicas" % replicas)
    t0 = time.monotonic()
    fleet.deploy(replicas)
    watch = Watch(fleet, list(range(1, max(replicas, before) + 2)))
    # The old tasks answer until they are replaced: wait for the new count, then for all to play.
    views = watch.until(lambda v: sorted(fleet.running_slots()) == list(range(1, replicas + 1)) and
                        all_play_once(replicas)(v), 240)
    check(views is not None, "the accounts did not settle on %d tasks: %s\n%s" % (
        replicas, json.dumps({s: [(folder_name(v), v.get("phase"), v.get("supervision"),
                                   v.get("exit_code")) for v in a]
                              for s, a in watch.look().items()}),
        fleet.engine.out("service", "logs", "--tail", "60", STACK + "_fleet", check=False)))
    say("%d tasks play the 20 accounts (%s) %.0f s after the deploy" % (
        replicas, "/".join(str(len(views[s])) for s in sorted(views)), time.monotonic() - t0))
    logins = check_no_double_login(engine, 20)
    say("the simulator saw %d logins so far, never one account twice at once" % logins)
    return views


def step_lock(engine, fleet, views, has_client):
    slot = min(views)
    name = folder_name(views[slot][0])
    volume = STACK + "_accounts"
    if has_client:
        say("a second container on %s, which task %d plays" % (name, slot))
        second = engine.run("run", "--rm", "--network", "host", "-v", volume + ":/data",
                            "--entrypoint", "xingye-headless", "xingye-test:latest",
                            "--workdir", "/data/" + name, "--config", "/data/config.ini",
                            check=False, timeout=60)
        check(second.returncode == 3, "the second client ended with %d, not 3 (folder in use): %s" % (
            second.returncode, second.stderr.strip()[-300:]))
        still = [v for v in fleet.views([slot]).get(slot, []) if folder_name(v) == name]
        check(still and playing(still[0]), "the first client stopped playing")
        say("refused with exit code 3 (folder in use); the task plays on")
    else:
        # Without the client the kernel's lock itself: the one the client takes (flock on
        # xingye.lock), held in one container, is refused in another on the same volume.
        say("no xingye-headless in this build: the kernel lock across two containers instead")
        holder = engine.out("run", "-d", "--network", "none", "-v", volume + ":/data", "--entrypoint", "flock",
                            "xingye-test:latest", "/data/.lock-test", "sleep", "60")
        time.sleep(1)
        second = engine.run("run", "--rm", "--network", "none", "-v", volume + ":/data", "--entrypoint", "flock",
                            "xingye-test:latest", "-n", "/data/.lock-test", "true", check=False)
        engine.run("rm", "-f", holder, check=False)
        check(second.returncode == 1, "a second container took a lock held in the first")
        say("the second container was refused")


def main():
    if os.geteuid() != 0:
        print("skipped: starting dockerd and building the root file system need root")
        return 0
    for tool in ("dockerd", "mmdebstrap", "ip"):
        if not any(os.access(os.path.join(d, tool), os.X_OK) for d in os.environ["PATH"].split(":")):
            print("skipped: %s is not installed" % tool)
            return 0
    # Ended from outside (the stage's time limit): the engine is still taken down.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("FAILED: ended by SIGTERM"))
    work = tempfile.mkdtemp(prefix="xy-swarm-")
    engine = Engine(work)
    try:
        engine.start()
        has_client = step_image(engine)
        fleet = Fleet(engine)
        if not has_client:
            say("note: no xingye-headless in this build; the tasks have no client to play with")
            step_lock(engine, fleet, {1: [{"name": "account-1"}]}, False)
            print("skipped: the swarm's accounts need xingye-headless, which this build has not")
            return 0
        views = step_deploy(engine, fleet)
        step_kill(engine, fleet, views)
        step_scale(fleet, 4, 3)
        views = step_scale(fleet, 2, 4)
        step_lock(engine, fleet, views, has_client)
        say("passed")
        return 0
    except Skip as why:
        print("skipped: %s" % why)
        return 0
    except (Failure, RuntimeError, subprocess.TimeoutExpired) as why:
        print("FAILED: %s" % why)
        return 1
    finally:
        engine.stop()
        subprocess.run(["rm", "-rf", work])


if __name__ == "__main__":
    sys.exit(main())
