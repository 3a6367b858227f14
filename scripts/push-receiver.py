#!/usr/bin/env python3
"""A push service for measurements: a webhook receiver on loopback that misbehaves on cue.

    scripts/push-receiver.py serve PORT LOG [--stall S] [--fail S]
    scripts/push-receiver.py summary LOG

serve: from the first request on, it holds every request unanswered for the first S seconds of
--stall (until the stall is over; a client gives up earlier when its own timeout is shorter),
answers 500 for the next S seconds of --fail, and 200 from then on. Every request is one JSON
line in LOG: its arrival (seconds since the epoch, to the microsecond), the phase, the status
answered and the message's fields.

summary: one line per message (event, account and its "time"): how many tries it took, when it
was delivered and how long after its event; then the delays of the messages delivered at the
first try and whether any message was never delivered.
"""

import argparse
import json
import sys
import threading
import time
from datetime import datetime
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class Receiver(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    lock = threading.Lock()
    first = None
    stall = 0.0
    fail = 0.0
    log = None

    def phase(self, now):
        with Receiver.lock:
            if Receiver.first is None:
                Receiver.first = now
            since = now - Receiver.first
        if since < Receiver.stall:
            return "stall", Receiver.first + Receiver.stall
        if since < Receiver.stall + Receiver.fail:
            return "fail", None
        return "ok", None

    def do_POST(self):
        arrival = time.time()
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        phase, until = self.phase(arrival)
        try:
            message = json.loads(body.decode("utf-8"))
        except (UnicodeDecodeError, json.JSONDecodeError):
            message = {"unreadable": body[:200].decode("utf-8", "replace")}
        if not isinstance(message, dict):
            message = {"unreadable": str(message)[:200]}
        status = 200 if phase == "ok" else 500
        record = {
            "arrival": round(arrival, 6),
            "phase": phase,
            "status": status,
            **{key: message.get(key) for key in ("event", "reason", "account", "time", "title", "text")},
        }
        with Receiver.lock:
            Receiver.log.write(json.dumps(record, ensure_ascii=False) + "\n")
            Receiver.log.flush()
        if until is not None:
            time.sleep(max(0.0, until - time.time()))
        answer = b'{"ok":true}' if status == 200 else b'{"error":"service unavailable"}'
        try:
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(answer)))
            self.end_headers()
            self.wfile.write(answer)
        except OSError:
            pass  # the client gave up waiting

    def log_message(self, *args):
        pass


def serve(args):
    Receiver.stall = args.stall
    Receiver.fail = args.fail
    Receiver.log = open(args.log, "a", encoding="utf-8")
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Receiver)
    server.daemon_threads = True
    print(f"push receiver on http://127.0.0.1:{args.port}/hook", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


def event_seconds(text):
    try:
        return datetime.fromisoformat(text).timestamp()
    except (TypeError, ValueError):
        return None


def summary(args):
    messages = {}
    with open(args.log, encoding="utf-8") as log:
        for line in log:
            record = json.loads(line)
            key = (record.get("event"), record.get("reason"), record.get("account"),
                   record.get("time"), record.get("text"))
            messages.setdefault(key, []).append(record)
    first_try = []
    lost = 0
    for key, tries in sorted(messages.items(), key=lambda item: item[1][0]["arrival"]):
        event, reason, account, when, _ = key
        delivered = next((t for t in tries if t["status"] == 200), None)
        at = event_seconds(when)
        if delivered is None:
            lost += 1
            outcome = "never delivered"
        else:
            stamp = datetime.fromtimestamp(delivered["arrival"]).strftime("%H:%M:%S.%f")[:-3]
            late = f"{delivered['arrival'] - at:.3f} s after its event" if at else "no time"
            outcome = f"delivered {stamp}, {late}"
            if len(tries) == 1 and at:
                first_try.append(delivered["arrival"] - at)
        print(f"{event} {reason or '-'} {account} {when}: {len(tries)} tries "
              f"({', '.join(t['phase'] for t in tries)}); {outcome}")
    print(f"messages: {len(messages)}, never delivered: {lost}")
    if first_try:
        first_try.sort()
        print(f"delivered at the first try: {len(first_try)}, after their event "
              f"median {first_try[len(first_try) // 2]:.3f} s, worst {first_try[-1]:.3f} s "
              "(the event's time is given to the second, so these are at most a second more "
              "than the true figure)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    commands = parser.add_subparsers(dest="command", required=True)
    serve_args = commands.add_parser("serve")
    serve_args.add_argument("port", type=int)
    serve_args.add_argument("log")
    serve_args.add_argument("--stall", type=float, default=0.0)
    serve_args.add_argument("--fail", type=float, default=0.0)
    summary_args = commands.add_parser("summary")
    summary_args.add_argument("log")
    args = parser.parse_args()
    serve(args) if args.command == "serve" else summary(args)


if __name__ == "__main__":
    sys.exit(main())
