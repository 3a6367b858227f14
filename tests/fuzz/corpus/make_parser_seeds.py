#!/usr/bin/env python3
# Writes the seed corpora of the readers' fuzz targets: award_answer, sign_in_messages, ini,
# reference_data, plan_file, kept_sign_in, push_secrets and login_page (see each *_fuzz_entry.h
# for its input). Every key, cookie and tail is made up.
# The inputs of the fuzzers' findings are kept beside these seeds; this script leaves them alone.
# Run from this folder: python3 make_parser_seeds.py
import os
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "..", "game", "data")


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# The award call's answers, as the web API sends them (UTF-8).
AWARD = {
    "success": "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<result><msg><![CDATA[成功获得奖励]]>"
    "</msg><money>50</money><power>1</power><exp>3</exp><intellect>4</intellect>"
    "<charm>5</charm></result>\n",
    "success_any_case": "<MSG><![cdata[成功获得奖励]]></MSG><Money>7</Money><EXP>-2</EXP>",
    "login_expired": "<result><msg><![CDATA[登录态失效，请重新登录]]></msg><money>9</money>"
    "<charm>+3</charm></result>",
    "daily_limit": "<result><msg><![CDATA[今天的奖励已经领完了]]></msg><money>0</money>"
    "<power>0</power><exp>0</exp></result>",
    "beyond_32_bits": "<money>99999999999999999999</money><exp>-2147483649</exp>"
    "<power>  +2147483647</power><charm>\t-0</charm>",
    "not_numbers": "<money>lots</money><exp> 12abc</exp><power></power><intellect>--1</intellect>",
    "markers_crossed": "]]><![CDATA[<money></money>]]><money>1<money>2</money>",
    "error_page": "<html><head><title>502 Bad Gateway</title></head><body>"
    "<center><h1>502 Bad Gateway</h1></center></body></html>\n",
    "empty": "",
}
for name, text in AWARD.items():
    write("award_answer", name, text)
# A GBK body and one cut in the middle of a character.
write("award_answer", "gbk_body", "<![CDATA[成功获得奖励]]><money>5</money>".encode("gbk"))
write("award_answer", "cut_in_character", "<![CDATA[成功获得".encode("utf-8")[:-1])


# The sign-in helper's lines, both ways.
def field(text):
    return urllib.parse.quote(text.encode("utf-8") if isinstance(text, str) else text, safe="-._~")


def line(verb, *fields):
    return (" ".join([verb] + [field(f) if not isinstance(f, int) else str(f) for f in fields])
            + "\n").encode()


LOGIN = "http://127.0.0.1:8080/cgi-bin/login?link_target=blank&s_url=http%3A%2F%2Fgame/iframe.html"
SIGN_IN = {
    "show_window": line("window", "星野王国挂机助手  V1.0", 697, 397, 230, -20, 50),
    "open_capture_close": line("open", LOGIN) + line("capture", "/tmp/a b/sign-in.png")
    + line("hide-browser") + line("close"),
    "navigated": line("navigated", "http://127.0.0.1:8080/iframe.html?a=1 2"),
    "session_cookie": line("cookie", "http://127.0.0.1:8080/cgi-bin/ptlogin", "skey", "@aB3xY9zQ",
                           "127.0.0.1", "/", "", 0, 1),
    "cookie_with_expiry": line("cookie", "https://game.example.test/", "account", "a0123456789",
                               ".game.example.test", "/", "1893456000000", 1, 0),
    "cookie_value_with_separators": line("cookie", "http://127.0.0.1:8080/", "session_id",
                                         "a b;c=d%e\te", "", "/", "-86400000", 0, 0),
    "events_in_a_row": line("navigated", "http://127.0.0.1:8080/cgi-bin/ptlogin")
    + line("cookie", "http://127.0.0.1:8080/", "skey", "@Zz0Yy1Xx2", "127.0.0.1", "/", "", 0, 1)
    + line("navigated", "http://127.0.0.1:8080/game/iframe.html"),
    "malformed": b"window 1 2\nopen\ncookie a b c\nnavigated %zz\nfly away\n\n"
    + b"window caption 0 10 10 0 0\ncookie http%3A%2F%2Fx%2F n v d / 12 2 0\n",
    "no_final_newline": line("close") + b"navigated http%3A%2F%2F127.0.0.1%2F",
    "crlf": line("hide-browser").replace(b"\n", b"\r\n") + line("close").replace(b"\n", b"\r\n"),
    "long_line_then_good": b"navigated " + b"a" * (16 * 1024 + 10) + b"\n" + line("close"),
}
for name, data in SIGN_IN.items():
    write("sign_in_messages", name, data)


# config.ini and options.ini as an editor may leave them.
CONFIG = """; 服务地址
[services]
login_host = login.example.test
game_site = game.example.test
web_api_host = api.example.test
resource_base = http://res.example.test:8080
update_file_url = http://maker.example.test/3.txt
update_package_url = http://maker.example.test/xywg.zip
startup_page_url = http://start.example.test/
zone_host = 127.0.0.1
zone_domain = zones.example.test
zone_port = 4443
alternate_zones = 000436111a22208BE333, 000437111b222 08BE333 ,000438111c22208BE333
caption = "星野王国挂机助手 —— 作者, 网站"
"""
OPTIONS = """; 挂机选项
[reconnect]
enabled = true        ; 断线重连
max_attempts = 7
delay_hint = fast
[stop]
level = 40
battles = 300
hours = 7.5
at = 06:30
[notify]
enabled = false
[window]
x = 12
"""
TEMPLATE = """[reconnect]
enabled = false        ; reconnect after a lost connection
max_attempts = 20
[stop]
level = 0              ; the first pet's level that stops a loop (0: never)
battles = 0            ; runs of a loop (0: never)
hours = 0              ; hours of running (0: never)
at =                   ; a time of day, HH:MM (empty: never)
[notify]
enabled = true
"""
write("ini", "config", CONFIG)
write("ini", "config_bom_crlf", "\ufeff" + CONFIG.replace("\n", "\r\n"))
write("ini", "config_gbk", CONFIG.encode("gbk"))
write("ini", "config_bad_port", "[Services]\nZONE_PORT = 70000\nzone_host=\nalternate_zones = ,,\n")
write("ini", "options", OPTIONS)
write("ini", "options_template", TEMPLATE)
write("ini", "options_crlf", OPTIONS.replace("\n", "\r\n"))
write("ini", "options_bad_values", "[reconnect]\nenabled = maybe\nmax_attempts = 0\n[stop]\n"
      "level = -1\nbattles = 1e3\nhours = nan\nat = 25:00\n[notify]\nenabled =\n")
write("ini", "options_twice_and_odd", "[stop]\nlevel = 5\nlevel = 6\n[ stop ]\nhours=0.25;x\n"
      "[notify\nenabled = off\n=no key\n[reconnect]\n  ENABLED = Yes\n")
write("ini", "both_in_one", CONFIG + OPTIONS)


# refdata.txt and exptable.txt as a player may put them in the working folder (GBK).
def read_data(name):
    with open(os.path.join(DATA, name), encoding="utf-8") as f:
        return f.read()


REFDATA = read_data("refdata.txt")
EXPTABLE = read_data("exptable.txt")
write("reference_data", "game_data", REFDATA.encode("gbk") + b"\0" + EXPTABLE.encode("gbk"))
write("reference_data", "game_data_crlf",
      REFDATA.replace("\n", "\r\n").encode("gbk") + b"\0" + EXPTABLE.replace("\n", "\r\n").encode("gbk"))
write("reference_data", "no_markers", "星野王国\n[1=商店街]\n".encode("gbk") + b"\0"
      + EXPTABLE.encode("gbk"))
write("reference_data", "utf8_instead_of_gbk", REFDATA.encode("utf-8") + b"\0")
write("reference_data", "huge_experience",
      REFDATA.encode("gbk") + b"\0" + b"".join(b"-%d,%d=\n" % (level, 9223372036854775807 - level)
                                                for level in range(1, 100)))
write("reference_data", "negative_experience",
      REFDATA.encode("gbk") + b"\0" + b"-1,-9223372036854775808=\n-2,-5=\n-3,abc=\n-4,=\n")
write("reference_data", "sections_out_of_order",
      "[技能数据结尾][技能数据开始][地图数据开始][1=商店街][地图数据结尾]"
      "[名称数据结尾][名称数据开始][001喵喵]".encode("gbk"))


# plan.ini as the plan window writes it and as a hand may (UTF-8).
PLAN = ("[plan]\nversion = 1\nrepeat = daily          ; 每天\n[task1]\nkind = wild\nmap = 20101\n"
        "monster = 小火猴\nskill = 2\nuntil = battles:20\nstart = 08:00\n[task2]\nkind = temple\n"
        "method = 2\nuntil = level:40\n[task3]\nkind = credit\nproject = 2\nuntil = at:23:00\n")
write("plan_file", "plan", PLAN)
write("plan_file", "plan_bom_crlf", "\ufeff" + PLAN.replace("\n", "\r\n"))
write("plan_file", "plan_once_minutes", "[plan]\nrepeat = once\n[task1]\nkind = credit\n"
      "project = 0\nuntil = minutes:90\n[task7]\nkind = temple\nmethod = 0\nuntil = none\n")
write("plan_file", "plan_bad_lines", "[plan]\nrepeat = weekly\nversion = 99\n[task1\nkind = wild\n"
      "[task0]\n[task2]\nkind = boat\nuntil = battles:-1\nstart = 25:61\nno equals here\n"
      "= nothing before\n[task2]\n")
write("plan_file", "plan_keys_before_a_section", "kind = wild\n; 注释\n# comment\n[PLAN]\n"
      "REPEAT = Once\n[Task1]\nKind = Wild\nmonster = 1\nskill = 1\nuntil = at:00:00\n")

# sign-in.cookies as the client keeps it: the cookie jar's lines, every value made up.
FAR = "4102444800"  # 2100-01-01
COOKIES = ("# 星野王国挂机助手保存的登录，只有本用户可读\n"
           "127.0.0.1\tFALSE\t/\tFALSE\t" + FAR + "\tuin\to0123456789\n"
           "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t" + FAR + "\tskey\t@madeUpKey1\n"
           ".game.example.invalid\tTRUE\t/\tFALSE\t" + FAR + "\tp_skey\tmadeUpSecond\n")
write("kept_sign_in", "kept", COOKIES)
write("kept_sign_in", "other_sites_and_expired",
      "other.example.invalid\tFALSE\t/\tFALSE\t" + FAR + "\tuin\tnotOurs\n"
      "127.0.0.1\tFALSE\t/\tFALSE\t1\told\texpiredLongAgo\n"
      "127.0.0.1\tFALSE\t/\tFALSE\t0\tsession\tnoExpiry\n")
write("kept_sign_in", "malformed", "127.0.0.1\tFALSE\n\t\t\t\t\t\t\n#HttpOnly_\n"
      "127.0.0.1\tFALSE\t/\tFALSE\tsoon\tname\tvalue\n" + "x" * 300 + "\n")
write("kept_sign_in", "crlf", COOKIES.replace("\n", "\r\n"))
write("kept_sign_in", "empty", "")

# push-secrets.ini as the 通知 page writes it: percent-encoded values, every key made up.
write("push_secrets", "secrets", "# 推送的密钥和密码：只有本用户可读，不要复制给别人\n"
      "push.phone.key = madeUpToken%3D%3D\npush.mail.password = made%20up%20password\n")
write("push_secrets", "odd_lines", "; comment\n[push]\n=no key\nno equals\n KEY = a = b \n"
      "key = second\nempty =\nbad = %zz%4\n\ufeffmarked = 1\n")
write("push_secrets", "crlf_and_controls", "a = %0D%0Aheader: x\r\nb = %00%01\r\nc=\t%E4%BD%A0\r\n")
write("push_secrets", "gbk_value", b"name = " + "你好".encode("gbk") + b"\n")
write("push_secrets", "empty", "")

# The login page's answers to the session check: the status code, a line end, the headers.
LOGIN_ANSWERS = {
    "redirect_to_landing": "302\nHTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:8080/iframe.html"
    "\r\nContent-Length: 0\r\n\r\n",
    "redirect_relative": "301\nHTTP/1.1 301 Moved\r\nlocation:   /cgi-bin/login\r\n\r\n",
    "redirect_elsewhere": "303\nHTTP/1.1 303 See Other\r\nLocation: http://other.example.invalid/"
    "\r\n\r\n",
    "redirect_without_location": "307\nHTTP/1.1 307 Temporary Redirect\r\n\r\n",
    "form": "200\nHTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n",
    "server_error": "502\nHTTP/1.1 502 Bad Gateway\r\n\r\n",
    "no_status": "\nLocation: http://127.0.0.1:8080/iframe.html\r\n",
    "odd_status": "3000000000000\n",
}
for name, text in LOGIN_ANSWERS.items():
    write("login_page", name, text)

# Requests to the fleet's server, one field a line: method, target, Cookie, Authorization,
# Origin, Host, then the body. The token is the fuzz entry's made-up one.
TOKEN = "0123456789abcdef" * 4
OTHER = "f" * 64
HOST = "127.0.0.1:8686"
ORIGIN = "http://" + HOST


def request(method, target, cookie="", authorization="", origin="", host=HOST, body=""):
    return "\n".join([method, target, cookie, authorization, origin, host, body])


FLEET_REQUESTS = {
    "no_token": request("GET", "/api/accounts"),
    "bearer": request("GET", "/metrics", authorization="Bearer " + TOKEN),
    "bearer_wrong": request("GET", "/metrics", authorization="Bearer " + OTHER),
    "cookie": request("GET", "/api/accounts", cookie="theme=dark; xingye_fleet=" + TOKEN),
    "token_in_address": request("GET", "/?lang=zh&token=" + TOKEN + "&x=1"),
    "token_encoded_in_address": request("GET", "/?token=%30123456789abcdef" + TOKEN[16:]),
    "token_in_address_of_a_post": request("POST", "/api/accounts/a/stop?token=" + TOKEN),
    "post_own_origin": request("POST", "/api/accounts/a/stop", cookie="xingye_fleet=" + TOKEN,
                               origin=ORIGIN),
    "post_other_origin": request("POST", "/api/accounts/a/stop", cookie="xingye_fleet=" + TOKEN,
                                 origin="http://evil.example"),
    "post_bearer_no_origin": request("POST", "/api/accounts/%E8%B4%A6%E5%8F%B7/plan-start",
                                     authorization="Bearer " + TOKEN),
    "path_tricks": request("POST", "/api/accounts/..%2Fa/stop", authorization="Bearer " + TOKEN),
    "dot_dot": request("POST", "/api/accounts/../accounts/a/stop",
                       authorization="Bearer " + TOKEN),
    "nul_in_name": request("POST", "/api/accounts/a%00/stop", authorization="Bearer " + TOKEN),
    "login_form": request("POST", "/login", origin=ORIGIN, body="token=" + TOKEN),
    "login_wrong": request("POST", "/login", origin=ORIGIN, body="token=" + OTHER),
    "login_no_origin": request("POST", "/login", body="token=" + TOKEN),
    "crlf_in_target": request("GET", "/\r\nSet-Cookie: x=1?token=" + TOKEN),
    "empty": "",
}
for name, text in FLEET_REQUESTS.items():
    write("fleet_request", name, text)
