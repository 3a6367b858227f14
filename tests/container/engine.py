"""A Docker engine of the test's own: dockerd started by hand on a socket, data and state folders
of its own in a temporary folder, and everything it made taken away again at the end (its swarm,
its containers, its mounts, the bridges it added), so that a second run on the same machine
starts from nothing too."""

import json
import os
import shutil
import signal
import subprocess
import time


class Skip(Exception):
    """The machine cannot run containers: the stage says so and why."""


def _links():
    try:
        out = subprocess.run(["ip", "-o", "link"], capture_output=True, text=True).stdout
    except FileNotFoundError:
        return set()
    return {line.split(":")[1].strip().split("@")[0] for line in out.splitlines() if ":" in line}


class Engine:
    def __init__(self, work):
        self.work = work
        self.socket = os.path.join(work, "docker.sock")
        self.log_path = os.path.join(work, "dockerd.log")
        self.process = None
        self.links_before = set()
        # Debian's client, which matches Debian's daemon, when it is there.
        self.client = "/usr/bin/docker" if os.path.exists("/usr/bin/docker") else "docker"
        self.env = dict(os.environ, DOCKER_HOST="unix://" + self.socket, DOCKER_BUILDKIT="0")

    def start(self):
        if not shutil.which("dockerd"):
            raise Skip("dockerd is not installed")
        config = os.path.join(self.work, "daemon.json")
        # The sandbox may not raise limits: the containers get these instead of the daemon's own.
        with open(config, "w") as f:
            json.dump({"default-ulimits": {
                "nofile": {"Name": "nofile", "Soft": 1024, "Hard": 4096},
                "nproc": {"Name": "nproc", "Soft": 4096, "Hard": 4096}}}, f)
        self.links_before = _links()
        log = open(self.log_path, "w")
        self.process = subprocess.Popen(
            ["dockerd", "--config-file", config, "--data-root", os.path.join(self.work, "root"),
             "--exec-root", os.path.join(self.work, "exec"),
             "--pidfile", os.path.join(self.work, "dockerd.pid"), "--host", "unix://" + self.socket],
            stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
        deadline = time.monotonic() + 40
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise Skip("dockerd ended at once: " + self.log_tail())
            if self.run("version", check=False).returncode == 0:
                return
            time.sleep(0.5)
        raise Skip("dockerd did not answer within 40 s: " + self.log_tail())

    def log_tail(self, lines=3):
        try:
            with open(self.log_path, errors="replace") as f:
                return " | ".join(f.read().strip().splitlines()[-lines:])
        except OSError:
            return "(no log)"

    def run(self, *args, check=True, timeout=120, input=None):
        result = subprocess.run([self.client, *args], env=self.env, capture_output=True, text=True,
                                timeout=timeout, input=input)
        if check and result.returncode != 0:
            raise RuntimeError("docker %s: %s" % (" ".join(args), result.stderr.strip()[-800:]))
        return result

    def out(self, *args, **kwargs):
        return self.run(*args, **kwargs).stdout.strip()

    def stop(self):
        if self.process is None:
            return
        if self.process.poll() is None:
            self.run("swarm", "leave", "--force", check=False, timeout=60)
            ids = self.out("ps", "-aq", check=False).split()
            if ids:
                self.run("rm", "-f", *ids, check=False, timeout=120)
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=40)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        # The daemon's own containerd and shims end with it; whatever they left mounted goes.
        with open("/proc/mounts") as f:
            mounts = [line.split()[1] for line in f]
        for mount in sorted((m for m in mounts if m.startswith(self.work)), reverse=True):
            subprocess.run(["umount", "-l", mount], capture_output=True)
        for link in _links() - self.links_before:
            if link.startswith(("docker", "veth", "br-")):
                subprocess.run(["ip", "link", "delete", link], capture_output=True)
        self.process = None
