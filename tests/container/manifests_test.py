#!/usr/bin/env python3
"""The deployment files read as their engines would: Kubernetes' manifests (no cluster runs here,
and kubectl's dry run needs one), the compose file and the swarm stack. Each must parse, and the
pieces that name one another must agree: what a Service selects is what the StatefulSet's pods
carry, every mounted volume exists, the page is never served off loopback without TLS or the
explicit --insecure-http behind a port published on 127.0.0.1 only.

   /usr/bin/python3 tests/container/manifests_test.py      (prints one line a check; exit 1 on a failure)"""

import os
import sys

import yaml

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
failures = []


def check(condition, text):
    print(("ok      " if condition else "FAILED  ") + text)
    if not condition:
        failures.append(text)


def load_all(path):
    with open(os.path.join(SOURCE, path)) as f:
        return [d for d in yaml.safe_load_all(f) if d]


def kubernetes():
    documents = load_all("dist/kubernetes/xingye.yaml")
    kinds = {d["kind"]: d for d in documents}
    check(set(kinds) == {"Service", "StatefulSet"}, "kubernetes: a Service and a StatefulSet")
    for d in documents:
        check(d.get("apiVersion") in ("v1", "apps/v1") and d.get("metadata", {}).get("name"),
              "kubernetes: %s has an apiVersion and a name" % d["kind"])
    service, stateful = kinds["Service"], kinds["StatefulSet"]
    workload = stateful["spec"]
    pod = workload["template"]["spec"]
    labels = workload["template"]["metadata"]["labels"]
    check(workload["serviceName"] == service["metadata"]["name"], "kubernetes: the StatefulSet names its Service")
    check(all(labels.get(k) == v for k, v in workload["selector"]["matchLabels"].items()),
          "kubernetes: the StatefulSet selects its own pods")
    check(all(labels.get(k) == v for k, v in service["spec"]["selector"].items()),
          "kubernetes: the Service selects the StatefulSet's pods")
    claims = {c["metadata"]["name"] for c in workload.get("volumeClaimTemplates", [])}
    check("accounts" in claims, "kubernetes: a PersistentVolumeClaim per replica for the accounts")
    container = pod["containers"][0]
    mounts = {m["name"]: m["mountPath"] for m in container["volumeMounts"]}
    volumes = {v["name"] for v in pod.get("volumes", [])} | claims
    check(mounts.get("accounts") == "/data", "kubernetes: the accounts' volume is /data")
    check(set(mounts) <= volumes, "kubernetes: every mounted volume is declared")
    ports = {p["name"]: p["containerPort"] for p in container["ports"]}
    check(all(p["targetPort"] in ports for p in service["spec"]["ports"]),
          "kubernetes: the Service's target port is the container's")
    security = pod["securityContext"]
    check(security.get("runAsUser") == 1000 and security.get("runAsNonRoot") is True,
          "kubernetes: runs as uid 1000, never root")
    args = container.get("command", []) + container.get("args", [])
    check("--tls-cert" in args and "--tls-key" in args and "--insecure-http" not in args,
          "kubernetes: the page off loopback only with TLS")
    probe = container.get("livenessProbe", {}).get("exec", {}).get("command", [])
    check(probe == ["/usr/lib/xingye/health-check"], "kubernetes: the health check is the image's")


def compose():
    (document,) = load_all("dist/compose/compose.yml")
    service = document["services"]["xingye"]
    check(service.get("restart") == "unless-stopped", "compose: restart unless stopped")
    check(all(str(p).startswith("127.0.0.1:") for p in service["ports"]),
          "compose: the page is published on the host's 127.0.0.1 only")
    check("--insecure-http" in service.get("command", []), "compose: plain HTTP asked for explicitly")
    check(any(str(v).endswith(":/data") for v in service["volumes"]), "compose: the volume is /data")
    check("accounts" in document.get("volumes", {}), "compose: the named volume is declared")


def stack():
    (main,) = load_all("dist/swarm/xingye-stack.yml")
    (sim,) = load_all("dist/swarm/xingye-stack.sim.yml")
    fleet = main["services"]["fleet"]
    deploy = fleet["deploy"]
    script = " ".join(fleet["entrypoint"])
    check("--shard" in script and "XINGYE_SLOT" in script, "swarm: each task runs its shard")
    check(fleet["environment"].get("XINGYE_SLOT") == "{{.Task.Slot}}",
          "swarm: the slot comes from the swarm's template in the environment")
    check("127.0.0.1:" in script and "--insecure-http" not in script,
          "swarm: the page stays on the node's loopback")
    check(deploy["restart_policy"]["condition"] == "any", "swarm: a task that ends is started again")
    check(deploy["update_config"]["order"] == "stop-first" and deploy["update_config"]["parallelism"] == 1,
          "swarm: updates one task at a time, the old one stopped first")
    check(any(str(v).endswith(":/data") for v in fleet["volumes"]), "swarm: the volume is /data")
    check("sim" in sim["services"] and sim["services"]["fleet"].get("image", "").startswith("xingye-test"),
          "swarm: the simulator is a service of the same stack for the test")


def main():
    kubernetes()
    compose()
    stack()
    print("%d failed" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
