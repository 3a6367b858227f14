#!/usr/bin/python3
"""The fleet's page in a real browser (headless Chromium driven by Selenium), over real clients
on the simulator: every account is listed, 停止 on one stops exactly that one, the page follows a
battle within 2 s, a kept sign-in uploaded for the account that waits for one, one account's log, plot and plan (one with a fault refused), a browser without
the token sees only the login form, and the eleventh wrong token within a minute is refused. With --pictures DIR it also saves the page at a phone's size
(390×844) and a desktop's (1280×800).

  fleet_page_browser.py --fleet build/xingye-fleet --sim build/xingye-sim [--client PROGRAM]
"""

import argparse
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for(what, check, timeout, step=0.2):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(step)
    raise AssertionError("gave up waiting: " + what)


class Fleet:
    """The simulator and the fleet over a root that does not exist yet."""

    def __init__(self, args, work):
        self.args = args
        self.root = os.path.join(work, "账号")
        self.names = ["小号%02d" % i for i in range(1, args.accounts + 1)]
        self.port = free_port()
        self.base = "http://127.0.0.1:%d" % self.port
        self.processes = []
        config = os.path.join(work, "config.ini")
        sim = [args.sim, "--web-port", "0", "--zone-port", "0", "--auto-sign-in",
               "--accounts", str(args.accounts), "--record", "off", "--write-config", config]
        # Every folder signed in beforehand but the last: its sign-in was kept on a desktop
        # elsewhere, and the page uploads it.
        self.waiting = self.names[-1]
        self.desktop = os.path.join(work, "desktop")
        kept = []
        for i, name in enumerate(self.names):
            folder = os.path.join(self.root, name)
            os.makedirs(folder)
            if name == self.waiting:
                folder = self.desktop
                os.makedirs(folder)
            sim += ["--write-sign-in", "%s=%d" % (folder, 100001 + i)]
            kept.append(os.path.join(folder, "sign-in.cookies"))
        self.start(sim, os.path.join(work, "sim.log"))
        wait_for("the simulator's config", lambda: os.path.exists(config) and
                 all(os.path.exists(k) for k in kept), 30)
        self.start([args.fleet, "--root", self.root, "--config", config, "--start", "wild",
                    "--listen", "127.0.0.1:%d" % self.port, "--sign-ins-at-once",
                    str(args.accounts), "--login-gap", "0"] +
                   (["--client", args.client] if args.client else []),
                   os.path.join(work, "fleet.log"))
        token_file = os.path.join(self.root, ".xingye-fleet", "token")
        wait_for("the fleet's token", lambda: os.path.exists(token_file), 20)
        with open(token_file) as f:
            self.token = f.read().strip()

    def start(self, command, log):
        out = open(log, "wb")
        self.processes.append(subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT))

    def capabilities(self):
        request = urllib.request.Request(self.base + "/api/capabilities",
                                         headers={"Authorization": "Bearer " + self.token})
        try:
            with urllib.request.urlopen(request, timeout=5) as answer:
                return json.load(answer)
        except urllib.error.HTTPError:
            return {}

    def accounts(self):
        request = urllib.request.Request(self.base + "/api/accounts",
                                         headers={"Authorization": "Bearer " + self.token})
        try:
            with urllib.request.urlopen(request, timeout=5) as answer:
                return {a["name"]: a for a in json.load(answer)}
        except (urllib.error.URLError, ConnectionError):
            return {}

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
        for process in reversed(self.processes):
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def browser(width, height):
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    for argument in ["--headless=new", "--window-size=%d,%d" % (width, height),
                     "--disable-gpu", "--disable-dev-shm-usage", "--lang=zh-CN",
                     "--force-device-scale-factor=1"]:
        options.add_argument(argument)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    service = Service(executable_path=shutil.which("chromedriver") or
                                      "/usr/bin/chromedriver")
    driver = webdriver.Chrome(options=options, service=service)
    driver.set_window_size(width, height)
    return driver


def click(driver, css):
    # The cards are made anew as their accounts change: find and click in one step.
    assert driver.execute_script(
        "const e = document.querySelector(arguments[0]); if (e) e.click(); return !!e;", css), css


def card_names(driver):
    return driver.execute_script(
        "return [...document.querySelectorAll('.card')].map(c => c.dataset.name)")


def picture(driver, path, width, height):
    driver.set_window_size(width, height)
    # The viewport, not the window, is the phone's or the desktop's size.
    inner = driver.execute_script("return [window.innerWidth, window.innerHeight]")
    driver.set_window_size(2 * width - inner[0], 2 * height - inner[1])
    driver.execute_script("window.scrollTo(0, 0)")
    time.sleep(0.5)
    driver.save_screenshot(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--fleet", required=True)
    parser.add_argument("--sim", required=True)
    # Without it, the fleet's own choice: xingye-headless beside it, else xingye.
    parser.add_argument("--client")
    parser.add_argument("--accounts", type=int, default=50)
    parser.add_argument("--pictures", help="folder for the page's pictures")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="fleet-page-")
    fleet = Fleet(args, work)
    driver = None
    try:
        # Every account plays before the page is looked at, but the one that waits for a sign-in.
        def playing(a):
            return a["phase"] == "logged-in" and a["loop"] == "wild" and a["battles"] >= 1

        wait_for("every account playing", lambda: (lambda a: len(a) == args.accounts and all(
            playing(x) if n != fleet.waiting else x["phase"] == "sign-in-needed"
            for n, x in a.items()))(fleet.accounts()), 80, 0.5)

        driver = browser(390, 844)
        # Without the token: the login form and not one figure of an account.
        driver.get(fleet.base + "/")
        assert driver.find_elements(By.NAME, "token"), "no login form"
        text = driver.find_element(By.TAG_NAME, "body").text
        assert not driver.find_elements(By.CLASS_NAME, "card"), "cards without the token"
        assert "100001" not in driver.page_source and "小号01" not in text, "a figure leaked"

        # The address with the token, as --print-url gives it: traded for the cookie at once.
        driver.get(fleet.base + "/?token=" + fleet.token)
        assert "token" not in driver.current_url, driver.current_url
        WebDriverWait(driver, 10).until(lambda d: len(card_names(d)) == args.accounts)
        assert sorted(card_names(driver)) == sorted(fleet.names)
        assert fleet.token not in driver.page_source
        # On loopback nothing travels in the clear: no red line.
        assert not driver.find_element(By.ID, "insecure").is_displayed()
        WebDriverWait(driver, 5).until(
            lambda d: d.find_element(By.ID, "t-playing").text == str(args.accounts - 1))
        assert driver.find_element(By.ID, "t-sign-in").text == "1"
        # 登录 only where the fleet can show a sign-in display; 上传登录 on that account alone.
        waiting_card = '.card[data-name="%s"]' % fleet.waiting
        display = fleet.capabilities().get("sign_in_display") is True
        assert bool(driver.find_elements(By.CSS_SELECTOR, waiting_card + " .sign-in")) == display
        assert len(driver.find_elements(By.CSS_SELECTOR, ".card .upload")) == 1
        assert driver.find_elements(By.CSS_SELECTOR, waiting_card + " .upload")

        # 停止 on one stops exactly that one.
        stopped = fleet.names[min(6, len(fleet.names) - 1)]
        click(driver, '.card[data-name="%s"] .pick' % stopped)
        WebDriverWait(driver, 5).until(
            lambda d: d.find_element(By.CSS_SELECTOR, '#actions [data-action="stop"]').is_enabled())
        click(driver, '#actions [data-action="stop"]')
        wait_for("the stopped one idle", lambda: fleet.accounts().get(stopped, {}).get("loop")
                 == "none", 20)
        before = fleet.accounts()
        time.sleep(1.5)
        after = fleet.accounts()
        for name in fleet.names:
            if name == stopped:
                assert after[name]["loop"] == "none" and after[name]["phase"] == "logged-in"
            elif name != fleet.waiting:
                assert after[name]["loop"] == "wild", name + " stopped too"
        WebDriverWait(driver, 2).until(lambda d: "没有在刷" in d.find_element(
            By.CSS_SELECTOR, '.card[data-name="%s"]' % stopped).text)

        # A battle reaches the open page within 2 s of the fleet learning of it.
        watched = fleet.names[0]
        seen = before[watched]["battles_today"]
        today = wait_for("a battle", lambda: (lambda n: n if n and n > seen else None)(
            fleet.accounts().get(watched, {}).get("battles_today")), 30, 0.05)
        WebDriverWait(driver, 2, 0.05).until(lambda d: int(d.execute_script(
            "return document.querySelector('.card[data-name=\"%s\"]').dataset.battlesToday"
            % watched) or 0) >= today)

        # 按状态: the account that needs a person comes first.
        driver.execute_script("const s = document.getElementById('sort'); s.value = 'phase';"
                              "s.dispatchEvent(new Event('change'))")
        WebDriverWait(driver, 2).until(lambda d: card_names(d)[0] == fleet.waiting)
        if args.pictures:
            os.makedirs(args.pictures, exist_ok=True)
            picture(driver, os.path.join(args.pictures, "fleet-page-phone.png"), 390, 844)

        # One account: its status log and its plot, then its plan edited: one with a fault is
        # refused with the fault named and leaves no file, a sound one is kept.
        click(driver, '.card[data-name="%s"] .open' % watched)
        WebDriverWait(driver, 5).until(lambda d: "登录成功" in d.find_element(By.ID, "d-log").text
                                       and d.find_elements(By.CSS_SELECTOR, "#d-plot svg rect"))
        plan_file = os.path.join(fleet.root, watched, "plan.ini")
        set_plan = "document.getElementById('d-plan').value = arguments[0]"
        driver.execute_script(set_plan, "[plan]\nversion = 1\n[task1]\nkind = fishing\n")
        click(driver, "#d-plan-save")
        WebDriverWait(driver, 5).until(lambda d: d.find_elements(By.CSS_SELECTOR, "#d-problems li"))
        assert "没有保存" in driver.find_element(By.ID, "d-plan-note").text
        assert not os.path.exists(plan_file)
        driver.execute_script(set_plan, "[plan]\nversion = 1\nrepeat = daily\n[task1]\n"
                              "kind = wild\nmonster = 1\nskill = 2\nuntil = battles:200\n"
                              "start = 08:00\n[task2]\nkind = temple\nmethod = 1\n"
                              "until = level:40\n")
        click(driver, "#d-plan-save")
        WebDriverWait(driver, 5).until(lambda d: "已保存" in d.find_element(By.ID, "d-plan-note").text)
        assert len(driver.find_elements(By.CSS_SELECTOR, "#d-tasks li")) == 2
        assert os.path.exists(plan_file)
        if args.pictures:
            picture(driver, os.path.join(args.pictures, "fleet-page-account.png"), 390, 844)
        click(driver, "#d-close")
        if args.pictures:
            picture(driver, os.path.join(args.pictures, "fleet-page-desktop.png"), 1280, 800)

        # 上传登录: the kept file chosen on this device goes to the waiting account, which plays.
        click(driver, waiting_card + " .upload")
        WebDriverWait(driver, 5).until(lambda d: d.find_element(By.ID, "d-sign-in-file")
                                       .is_displayed())
        driver.find_element(By.ID, "d-sign-in-file").send_keys(
            os.path.join(fleet.desktop, "sign-in.cookies"))
        click(driver, "#d-sign-in-send")
        WebDriverWait(driver, 5).until(lambda d: "已上传" in d.find_element(
            By.ID, "d-sign-in-note").text)
        uploaded = os.path.join(fleet.root, fleet.waiting, "sign-in.cookies")
        assert os.stat(uploaded).st_mode & 0o777 == 0o600
        click(driver, "#d-close")
        wait_for("the uploaded sign-in used", lambda: fleet.accounts().get(
            fleet.waiting, {}).get("phase") == "logged-in", 30)
        WebDriverWait(driver, 2).until(
            lambda d: d.find_element(By.ID, "t-sign-in").text == "0")

        # A wrong token the eleventh time in a minute is refused, and so is the right one then.
        driver.delete_all_cookies()
        wrong = "0" * 64
        for attempt in range(1, 10):
            driver.get(fleet.base + "/")
            driver.find_element(By.NAME, "token").send_keys(wrong)
            driver.find_element(By.NAME, "token").submit()
            WebDriverWait(driver, 5).until(lambda d: "口令不对" in d.page_source)
        # Once refused, the address gets no form either: the tenth goes from the form's page
        # without leaving it, the eleventh through the form itself.
        driver.get(fleet.base + "/")
        tenth = driver.execute_script(
            "return fetch('/login', {method: 'POST', headers: {'Content-Type': "
            "'application/x-www-form-urlencoded'}, body: 'token=%s'}).then(a => a.status)" % wrong)
        assert tenth == 401, tenth
        driver.find_element(By.NAME, "token").send_keys(wrong)
        driver.find_element(By.NAME, "token").submit()
        WebDriverWait(driver, 5).until(lambda d: "错误次数过多" in d.page_source)
        request = urllib.request.Request(fleet.base + "/api/accounts",
                                         headers={"Authorization": "Bearer " + fleet.token})
        try:
            urllib.request.urlopen(request, timeout=5)
            raise AssertionError("the right token passed within the minute")
        except urllib.error.HTTPError as refused:
            assert refused.code == 429, refused.code
        print("fleet page in the browser: all good")
    except Exception:
        if driver:
            print("page:", driver.current_url, driver.page_source[:400], file=sys.stderr)
            for entry in driver.get_log("browser"):
                print("browser:", entry.get("message"), file=sys.stderr)
        raise
    finally:
        if driver:
            driver.quit()
        fleet.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
