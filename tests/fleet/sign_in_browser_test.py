#!/usr/bin/python3
"""Signing in from the fleet's page in a real browser (headless Debian chromium, driven by
python3-selenium): the fleet runs a client on the simulator that waits for a sign-in; the page
opens the account's sign-in display (its own button), its noVNC shows the sign-in window of that private display
over the fleet's WebSocket, and the test signs in through noVNC itself (clicks and keys on its
canvas); the sign-in is kept in the account's folder, the client plays on and the display ends.

    sign_in_browser_test.py BUILD_DIR

Ends 0 when it passed, 77 ("skipped: …") when a piece is missing here, 1 when it failed.
"""

import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

SKIP = 77


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIP)


def fail(why):
    print("FAILED: " + why)
    sys.exit(1)


def wait_for(what, check, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = check()
        if value:
            return value
        time.sleep(0.2)
    fail("gave up waiting for " + what)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def main():
    build = os.path.abspath(sys.argv[1])
    programs = {name: os.path.join(build, name)
                for name in ("xingye", "xingye-signin", "xingye-sim", "xingye-fleet")}
    for name, path in programs.items():
        if not os.access(path, os.X_OK):
            skip(name + " is not built")
    for tool in ("Xvfb", "x11vnc", "chromium", "chromedriver"):
        if not shutil.which(tool):
            skip(tool + " is not installed")
    try:
        from selenium import webdriver
        from selenium.webdriver.common.action_chains import ActionChains
        from selenium.webdriver.common.by import By
        from selenium.webdriver.common.keys import Keys
    except ImportError:
        skip("python3-selenium is not installed")

    here = tempfile.mkdtemp(prefix="xingye-fleet-browser-")
    root = os.path.join(here, "root")
    account = os.path.join(root, "a")
    os.makedirs(account)
    children = []
    driver = None

    def start(arguments, log, environment=None):
        out = open(os.path.join(here, log), "wb")
        child = subprocess.Popen(arguments, stdout=out, stderr=subprocess.STDOUT,
                                 env=environment, cwd=here)
        children.append(child)
        return child

    try:
        config = os.path.join(account, "config.ini")
        start([programs["xingye-sim"], "--verbose", "--write-config", config], "sim.log")
        wait_for("the simulator's config.ini", lambda: os.path.exists(config) and
                 "zone_port=" in open(config, encoding="utf-8").read(), 30)

        port = free_port()
        listen = ["--root", root, "--listen", "127.0.0.1:%d" % port]
        address = subprocess.run([programs["xingye-fleet"], *listen, "--print-url"],
                                 capture_output=True, text=True, check=True).stdout.strip()
        token = address.split("token=", 1)[1]
        environment = dict(os.environ)
        # The sign-in window's browser engine as root, as in every test of this machine.
        if os.geteuid() == 0:
            environment["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        environment["QTWEBENGINE_CHROMIUM_FLAGS"] = "--disable-gpu"
        start([programs["xingye-fleet"], *listen], "fleet.log", environment)

        def ask(path, method="GET"):
            request = urllib.request.Request("http://127.0.0.1:%d%s" % (port, path),
                                             method=method,
                                             headers={"Authorization": "Bearer " + token})
            try:
                with urllib.request.urlopen(request, timeout=10) as answer:
                    return answer.status, json.loads(answer.read() or b"null")
            except urllib.error.HTTPError as refused:
                return refused.code, None
            except OSError:
                return 0, None

        status, told = wait_for("the fleet's capabilities",
                                lambda: ask("/api/capabilities")[1] and
                                ask("/api/capabilities"), 30)
        if not told.get("sign_in_display"):
            skip("the fleet says this machine cannot show sign-in displays")

        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium")
        for argument in ("--headless=new", "--no-sandbox", "--disable-gpu",
                         "--disable-dev-shm-usage", "--window-size=1280,900"):
            options.add_argument(argument)
        driver = webdriver.Chrome(options=options)
        # The address with the token, traded at once for the cookie, as --print-url gives it.
        driver.get(address)

        # The client waits for a sign-in; then the sign-in page's button opens its display.
        page = "http://127.0.0.1:%d/sign-in/a" % port

        def open_display():
            driver.get(page)
            button = wait_for("the button that opens the display",
                              lambda: driver.find_elements(By.ID, "open"), 30)[0]
            button.click()
            opened = wait_for("the answer to the button", lambda: driver.execute_script(
                "if (document.body.dataset.connected === 'yes') return 'yes';"
                "const s = document.getElementById('status').textContent;"
                "return s.includes('不需要登录') ? 'no' : '';"), 60)
            return opened == "yes"
        wait_for("a client that needs a sign-in, then noVNC connected over the fleet's "
                 "WebSocket", open_display, 120)

        # The login page is on the private display once the sign-in window's browser has loaded
        # it whole (it asks for the site's icon after the page).
        def login_page_loaded():
            with open(os.path.join(here, "sim.log"), encoding="utf-8", errors="replace") as log:
                return any(line.startswith("[sim] web GET /favicon.ico") for line in log)
        wait_for("the sign-in window on the display", login_page_loaded, 60)
        # Drawn onto noVNC's canvas: more than one colour there.
        wait_for("the sign-in window in noVNC", lambda: driver.execute_script(
            "const c = document.querySelector('#screen canvas');"
            "const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
            "const seen = new Set();"
            "for (let i = 0; i < d.length && seen.size < 3; i += 4096) seen.add(d[i] + ',' + d[i+1]);"
            "return seen.size >= 3;"), 30)
        # A picture as a phone shows it, for the guide (XY_PICTURES_DIR=docs/images).
        pictures = os.environ.get("XY_PICTURES_DIR", here)
        driver.set_window_size(390, 844)
        time.sleep(1)
        driver.save_screenshot(os.path.join(pictures, "fleet-sign-in-phone.png"))
        driver.set_window_size(1280, 900)
        time.sleep(1)

        # Through noVNC: a click into the sign-in window, then keys, as a player's would be.
        # Into the sign-in window, near the display's top left corner.
        canvas = driver.find_element(By.CSS_SELECTOR, "#screen canvas")
        width = driver.execute_script("return document.querySelector('#screen canvas').width")
        scale = canvas.size["width"] / float(width)
        ActionChains(driver).move_to_element_with_offset(
            canvas, int(-canvas.size["width"] / 2 + 150 * scale),
            int(-canvas.size["height"] / 2 + 150 * scale)).click().perform()
        keys = ActionChains(driver)
        keys.send_keys(Keys.TAB, "123456", Keys.TAB, "xingye", Keys.TAB, " ", Keys.TAB,
                       Keys.ENTER)
        keys.perform()

        kept = os.path.join(account, "sign-in.cookies")
        wait_for("the sign-in kept in the account's folder", lambda: os.path.exists(kept), 60)
        if os.stat(kept).st_mode & 0o777 != 0o600:
            fail("the kept sign-in is not the user's alone")
        wait_for("the display's end",
                 lambda: ask("/api/accounts/a/sign-in-display")[1]["outcome"] == "kept", 30)
        wait_for("the page saying the sign-in is kept",
                 lambda: driver.execute_script("return document.body.dataset.outcome")
                 == "kept", 30)
        # The waiting client has taken it and plays: its zone login on the simulator.
        def playing():
            with open(os.path.join(here, "sim.log"), encoding="utf-8", errors="replace") as log:
                return any(line.startswith("[sim] zone") and "logged in" in line for line in log)
        wait_for("the client playing on", playing, 60)
        running = subprocess.run(["pgrep", "-f", "xingye-sign-in-"], capture_output=True,
                                 text=True).stdout.split()
        if running:
            fail("pieces of the display still run: " + " ".join(running))
        print("passed: signed in through noVNC, kept in the folder, the client plays, the display ended")
        return 0
    finally:
        if driver:
            driver.quit()
        for child in reversed(children):
            child.send_signal(signal.SIGTERM)
            try:
                child.wait(20)
            except subprocess.TimeoutExpired:
                child.kill()
        if os.environ.get("XY_KEEP_TEST_FOLDER"):
            print("kept: " + here)
        else:
            shutil.rmtree(here, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
