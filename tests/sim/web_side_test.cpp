// The web side, driven with a minimal HTTP client of the test's own.

#include "sim_test_support.h"

using namespace xy::sim;
using namespace xy::sim::test;

namespace {

// Pages and headers are compared as bytes, so expected Chinese text has to be turned into UTF-8
// first.
QByteArray Utf8(const QString& text) {
    return text.toUtf8();
}

TEST(WebSide, LoginPageHasTheFormAndSignsInWithTheCookie) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    const QString loginUrl = sim.LoginPageUrl();
    // Cuts off the scheme and host, leaving the path and query that go into the request line.
    const QByteArray target = loginUrl.mid(sim.WebBase().size()).toUtf8();
    EXPECT_TRUE(target.startsWith(
        "/cgi-bin/"
        "login?link_target=blank&appid=37000201&hide_title_bar=1&s_url=http%3A%2F%2F127.0.0.1:"));
    const HttpResult page = Get(sim.WebPort(), target);
    ASSERT_TRUE(page.ok);
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.Header("Content-Type").startsWith("text/html"));
    EXPECT_TRUE(page.body.contains("name=\"u\""));
    EXPECT_TRUE(page.body.contains("type=\"password\""));
    EXPECT_TRUE(page.body.contains(Utf8(QStringLiteral(">登录</button>"))));
    EXPECT_TRUE(page.body.contains(Utf8(sim.LandingPageUrl())));
    EXPECT_FALSE(page.body.contains("submit();")); // no self sign-in without the option

    // A wrong password shows an error page, sets no cookie and goes nowhere.
    const HttpResult wrong =
        Http(sim.WebPort(), "POST", "/cgi-bin/ptlogin",
             {"Content-Type: application/x-www-form-urlencoded"}, "u=123456&p=nope");
    EXPECT_EQ(wrong.status, 200);
    EXPECT_TRUE(wrong.Headers("Set-Cookie").isEmpty());
    EXPECT_TRUE(wrong.Header("Location").isEmpty());
    EXPECT_TRUE(wrong.body.contains(Utf8(QStringLiteral("帐号或密码错误"))));

    // The right one: a session cookie and the landing page, exactly.
    const QByteArray body =
        "s_url=" + QUrl::toPercentEncoding(sim.LandingPageUrl()) + "&u=123456&p=xingye";
    const HttpResult right = Http(sim.WebPort(), "POST", "/cgi-bin/ptlogin",
                                  {"Content-Type: application/x-www-form-urlencoded"}, body);
    EXPECT_EQ(right.status, 302);
    EXPECT_EQ(right.Header("Location"), Utf8(sim.LandingPageUrl()));
    const QList<QByteArray> cookies = right.Headers("Set-Cookie");
    // The order matters here and in the tests below, which look for the session cookie at index 0.
    // The ";" in the comparison makes the whole value match and not just its beginning.
    ASSERT_EQ(cookies.size(), 2);
    EXPECT_TRUE(cookies[0].startsWith("xy_skey=" + sim.SessionCookieValue() + ";"));

    const HttpResult landing = Get(sim.WebPort(), "/iframe.html");
    EXPECT_EQ(landing.status, 200);
    // Without the query the same path gives a different page, one that has no account field.
    const HttpResult siteLogin = Get(sim.WebPort(), "/cgi-bin/login");
    EXPECT_EQ(siteLogin.status, 200);
    EXPECT_FALSE(siteLogin.body.contains("name=\"u\""));
}

// The delay option ends up in the page's script as the timer's second argument, hence the "700"
// right after the submit call.
TEST(WebSide, AutoSignInPageSubmitsItself) {
    Simulator sim({.autoSignIn = true, .autoSignInDelayMs = 700});
    ASSERT_TRUE(sim.Start());
    const HttpResult page =
        Get(sim.WebPort(), "/cgi-bin/login?s_url=http%3A%2F%2F127.0.0.1/iframe.html");
    EXPECT_TRUE(page.body.contains("submit();},700)"));
}

TEST(WebSide, ZoneLoginWebCallWithAndWithoutTheSessionCookie) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    // A refusal still has status 200 and differs only in its empty body, so a client has to look
    // for the key and cannot go by the status. An unknown cookie value is answered just like no
    // cookie.
    const HttpResult without = Get(sim.WebPort(), "/fcgi-bin/login2?platfrom_src=2");
    EXPECT_EQ(without.status, 200);
    EXPECT_TRUE(without.ok);
    EXPECT_TRUE(without.body.isEmpty());
    const HttpResult forged =
        Get(sim.WebPort(), "/fcgi-bin/login2?platfrom_src=2", {"Cookie: xy_skey=forged"});
    EXPECT_TRUE(forged.body.isEmpty());

    const QByteArray cookie = SignIn(sim);
    const HttpResult first = Get(sim.WebPort(), "/fcgi-bin/login2?platfrom_src=2", {cookie});
    const HttpResult second = Get(sim.WebPort(), "/fcgi-bin/login2?platfrom_src=2", {cookie});
    for (const HttpResult* answer : {&first, &second}) {
        const QByteArray& a = answer->body;
        const qsizetype uin = a.indexOf("&angel_uin=");
        const qsizetype key = a.indexOf("&angel_key=");
        const qsizetype skey = a.indexOf("&skey=");
        // indexOf gives -1 for a missing field. Once uin is known to be 0 or more, the two strict
        // comparisons also prove that the other fields are there, and in this order.
        ASSERT_GE(uin, 0);
        EXPECT_GT(key, uin);
        EXPECT_GT(skey, key);
        // Both "&angel_uin=" and "&angel_key=" are 11 characters long, so adding 11 gives the
        // start of the value and the next field's position gives its end. The key's length below
        // is worked out in the same way.
        EXPECT_EQ(a.mid(uin + 11, key - uin - 11), "123456");
        EXPECT_EQ(skey - key - 11, 64);
    }
    EXPECT_NE(first.body, second.body); // a new key on every call
    // The simulator keeps the latest key, so it has to be compared with the second answer and not
    // the first.
    EXPECT_TRUE(second.body.contains("&angel_key=" + sim.LastLoginKey() + "&skey="));
    // The two refused calls are counted as well: one without a cookie, one with an unknown value,
    // two with the session.
    EXPECT_EQ(sim.WebCallCount("/fcgi-bin/login2"), 4);
}

// Tries the award with no cycle open, then with a wrong key, then for another game, and last with
// everything right. That last call still succeeds, so refused calls do not use up the open cycle.
TEST(WebSide, AwardCallNeedsTheKeyAndAnOpenCycle) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    LoggedIn session;
    LogIn(sim, session);
    ASSERT_TRUE(session.ok);
    const QByteArray path =
        "/cgi-bin/hurdle_game_award?id=2017&score=10000&type=2&angel_uin=123456&angel_key=";
    const QByteArray success = Utf8(QStringLiteral("<![CDATA[成功获得奖励]]>"));

    HttpResult answer = Get(sim.WebPort(), path + session.key);
    EXPECT_FALSE(answer.body.contains(success)); // no cycle open
    EXPECT_TRUE(answer.body.contains("<money>0</money>"));

    // The game number goes in as hex: 000007E1 is 7 * 256 + 14 * 16 + 1 = 2017, the id in the
    // award's address.
    session.zone.Send(Request(kCreditStart, "000007E1")); // game 2017
    // The cycle is opened over the zone connection and the award asked for over the web. Nothing
    // orders the two, so without this wait the award could arrive before the cycle is open.
    ASSERT_TRUE(sim.WaitForWriteCount(kCreditStart, 1, 5000));
    answer = Get(sim.WebPort(), path + "WRONGKEY");
    EXPECT_FALSE(answer.body.contains(success));
    answer =
        Get(sim.WebPort(),
            "/cgi-bin/hurdle_game_award?id=2054&score=10000&type=2&angel_uin=123456&angel_key=" +
                session.key);
    EXPECT_FALSE(answer.body.contains(success)); // another game's cycle

    // Read just before the successful call, so the 50 checked below comes from that call alone.
    const std::uint32_t moneyBefore = sim.WorldState().money;
    answer = Get(sim.WebPort(), path + session.key);
    EXPECT_EQ(answer.status, 200);
    EXPECT_TRUE(answer.Header("Content-Type").contains("utf-8"));
    EXPECT_TRUE(answer.body.contains(success));
    for (const char* item : {"<money>50</money>", "<power>3</power>", "<exp>2</exp>",
                             "<intellect>0</intellect>", "<charm>0</charm>"}) {
        EXPECT_TRUE(answer.body.contains(item)) << item;
    }
    EXPECT_EQ(sim.WorldState().money, moneyBefore + 50);
    EXPECT_EQ(sim.WorldState().credits, 2u);
}

// The version stands between two "【xy】" marks; 7879 in the hex is "xy" in ASCII. The raw bytes are
// checked first, which proves the encoding, and then the decoded text.
TEST(WebSide, UpdateFileInGbkWithTheVersion) {
    for (const QString& version : {QStringLiteral("1.0"), QStringLiteral("1.1")}) {
        Simulator sim({.versionText = version});
        ASSERT_TRUE(sim.Start());
        const HttpResult file = Get(sim.WebPort(), "/update/3.txt");
        EXPECT_EQ(file.status, 200);
        // 【 and 】 are A1BE and A1BF in GBK.
        EXPECT_TRUE(file.body.contains(QByteArray::fromHex("A1BE7879A1BF") + version.toLatin1() +
                                       QByteArray::fromHex("A1BE7879A1BF")));
        EXPECT_TRUE(FromGbk(file.body).contains(QStringLiteral("【xy】") + version +
                                                QStringLiteral("【xy】")));
        const HttpResult zip = Get(sim.WebPort(), "/update/xywg.zip");
        // Zip files begin with the letters "PK", so this tells an archive from an error page
        // without unpacking it.
        EXPECT_TRUE(zip.body.startsWith("PK"));
        EXPECT_EQ(Get(sim.WebPort(), "/start.html").status, 200);
    }
}

// Both ports are chosen while the simulator runs, so the expected lines are put together from its
// own answers after Start.
TEST(WebSide, ClientConfigNamesEveryService) {
    Simulator sim({.startupPage = true});
    ASSERT_TRUE(sim.Start());
    const QString ini = sim.ClientConfigIni();
    const QString host = sim.WebHostPort();
    for (const QString& line :
         {QStringLiteral("[services]"), QStringLiteral("login_host=") + host,
          QStringLiteral("game_site=") + host, QStringLiteral("web_api_host=") + host,
          QStringLiteral("resource_base=http://") + host,
          QStringLiteral("update_file_url=http://") + host + QStringLiteral("/update/3.txt"),
          QStringLiteral("update_package_url=http://") + host + QStringLiteral("/update/xywg.zip"),
          QStringLiteral("startup_page_url=http://") + host + QStringLiteral("/start.html"),
          QStringLiteral("zone_host=127.0.0.1"), QStringLiteral("zone_domain=sim.test"),
          QStringLiteral("zone_port=%1").arg(sim.ZonePort()),
          QStringLiteral(
              "alternate_zones=000437111127.0.0.122208BE333,000438111127.0.0.122208BE333,"
              "000439111127.0.0.122208BE333"),
          QStringLiteral("caption=")}) {
        // The line break after the value makes sure that the whole line matches, so a value with
        // something added at its end fails. The entry that ends in "=" is checked only up to that
        // sign, whatever follows it.
        EXPECT_TRUE(ini.contains(line + QLatin1Char('\n')) ||
                    (line.endsWith(QLatin1Char('=')) && ini.contains(line)))
            << line.toStdString();
    }
    // One zone number with two digits and one with three: the text grows by two characters for the
    // longer number, so it has no fixed width.
    EXPECT_EQ(sim.ZoneConnectionText(46), QStringLiteral("000436111127.0.0.122208BE333"));
    EXPECT_EQ(sim.ZoneConnectionText(123), QStringLiteral("00013233111127.0.0.122208BE333"));
}

TEST(WebSide, AddressesForTheHttpRoutineTests) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    const HttpResult echo =
        Http(sim.WebPort(), "POST", "/test/echo?x=1", {"accept: text/plain", "Referer: r"}, "a=b");
    // The echo's body is the request as it was received: the request line with its query, the
    // headers with their spelling kept ("accept" stays in lower case), a blank line and the body.
    EXPECT_TRUE(echo.body.startsWith("POST /test/echo?x=1 HTTP/1.1\r\n"));
    EXPECT_TRUE(echo.body.contains("\r\naccept: text/plain\r\n"));
    EXPECT_TRUE(echo.body.endsWith("\r\n\r\na=b"));
    // The two cookies must come as separate header lines, which lets a client's handling of
    // repeated headers be tested.
    EXPECT_EQ(Get(sim.WebPort(), "/test/set-cookies").Headers("Set-Cookie").size(), 2);
    const HttpResult missing = Get(sim.WebPort(), "/nothing/here");
    EXPECT_EQ(missing.status, 404);
    EXPECT_TRUE(missing.body.contains("404 Not Found"));

    // /test/hang never answers.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, sim.WebPort());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000));
    socket.write("GET /test/hang HTTP/1.1\r\nHost: x\r\n\r\n");
    QTest::qWait(300);
    // Nothing received and still connected: this sets a call that hangs apart from one that was
    // closed without an answer.
    EXPECT_EQ(socket.bytesAvailable(), 0);
    EXPECT_EQ(socket.state(), QAbstractSocket::ConnectedState);
    // Meanwhile other requests are answered.
    EXPECT_EQ(Get(sim.WebPort(), "/iframe.html").status, 200);
}

// Each request breaks one rule and gets a status of its own kind, and each adds one "bad request"
// line to the event log, which makes the six counted at the end. A new case here has to raise that
// count.
TEST(WebSide, BadRequestsAreAnsweredAndRecorded) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    EXPECT_EQ(HttpRaw(sim.WebPort(), "NONSENSE\r\n\r\n").status, 400);
    EXPECT_EQ(HttpRaw(sim.WebPort(), "GET / HTTP/2.0\r\n\r\n").status, 505);
    EXPECT_EQ(
        HttpRaw(sim.WebPort(), "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n")
            .status,
        501);
    // "x1" is not a number, so the length of the body cannot be known and the request is answered
    // with 400.
    EXPECT_EQ(HttpRaw(sim.WebPort(), "POST / HTTP/1.1\r\nContent-Length: x1\r\n\r\n").status, 400);
    EXPECT_EQ(HttpRaw(sim.WebPort(), "GET / HTTP/1.1\r\nX: " + QByteArray(20000, 'a') + "\r\n\r\n")
                  .status,
              431);
    // No body is sent: the announced length alone brings the refusal, so the simulator does not
    // wait for 99999999 bytes.
    EXPECT_EQ(HttpRaw(sim.WebPort(), "POST / HTTP/1.1\r\nContent-Length: 99999999\r\n\r\n").status,
              413);
    EXPECT_EQ(sim.EventLog().filter(QStringLiteral("bad request")).size(), 6);
}

TEST(WebSide, RecordAndScriptedAnswers) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    int seen = 0;
    // The comparison gives 0 or 1, so seen counts only requests for this path. The signal has
    // already arrived by the time Get returns, as the check right after it shows.
    QObject::connect(&sim, &Simulator::WebRequestReceived,
                     [&](const QByteArray& path) { seen += path == "/iframe.html"; });
    Get(sim.WebPort(), "/iframe.html", {"X-Test: 1"});
    EXPECT_EQ(seen, 1);
    const auto requests = sim.WebRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].status, 200);
    // Headers are recorded in the order they were sent, and the test's client puts the extra ones
    // last.
    EXPECT_EQ(requests[0].headers.back(), (QPair<QByteArray, QByteArray>("X-Test", "1")));

    // The hook is asked first: an answer from it replaces the simulator's own, and nullopt lets
    // the request go on as usual, as /start.html shows below.
    sim.SetWebHook([](const WebRequest& request) -> std::optional<WebAnswer> {
        if (request.path == "/iframe.html") {
            WebAnswer answer;
            answer.status = 500;
            answer.body = "scripted";
            return answer;
        }
        return std::nullopt;
    });
    const HttpResult scripted = Get(sim.WebPort(), "/iframe.html");
    EXPECT_EQ(scripted.status, 500);
    EXPECT_EQ(scripted.body, "scripted");
    EXPECT_EQ(Get(sim.WebPort(), "/start.html").status, 200);
    // One ordinary and one scripted answer: a request answered by the hook is still counted.
    EXPECT_EQ(sim.WebCallCount("/iframe.html"), 2);
}

// The request is 58 bytes long and goes out in nine writes, the last of only 2 bytes. The cuts
// fall inside the request line, the header and the body. The seventh piece is "10\r\n\r\n0", so
// the end of the headers and the first byte of the body arrive together, and that byte must not be
// lost.
TEST(WebSide, RequestSplitAcrossWritesIsRead) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, sim.WebPort());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000));
    const QByteArray request = "POST /test/echo HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123456789";
    for (qsizetype i = 0; i < request.size(); i += 7) {
        socket.write(request.mid(i, 7));
        // Flushing and then waiting sends each piece off on its own; otherwise the socket could
        // join them into one write and the test would prove nothing.
        socket.flush();
        QTest::qWait(5);
    }
    QByteArray received;
    (void)QTest::qWaitFor(
        [&] {
            // Takes in whatever has arrived each time the condition is checked, until the server
            // closes the connection or 5 seconds are over. The read after the wait picks up
            // anything that came in together with the close.
            received += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        5000);
    received += socket.readAll();
    EXPECT_TRUE(received.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(received.endsWith("\r\n\r\n0123456789"));
}

} // namespace

namespace {

// Signs in with the right password and returns the whole answer, so that a test can look at the
// cookies' attributes as well as their values. An unticked box is left out of the form, as a
// browser does it.
HttpResult PostSignIn(Simulator& sim, bool remember) {
    const QByteArray body = "s_url=" + QUrl::toPercentEncoding(sim.LandingPageUrl()) +
                            "&u=123456&p=xingye" + (remember ? "&remember=1" : "");
    return Http(sim.WebPort(), "POST", "/cgi-bin/ptlogin",
                {"Content-Type: application/x-www-form-urlencoded"}, body);
}

// Keeps only the name and value of each cookie: "a=1; Max-Age=3600" becomes "a=1". The lifetime is
// dropped, so a test can go on sending a cookie that a browser would have thrown away.
QByteArray CookieHeader(const HttpResult& signIn) {
    QByteArray cookie = "Cookie: ";
    for (const QByteArray& setCookie : signIn.Headers("Set-Cookie"))
        cookie += setCookie.left(setCookie.indexOf(';')) + "; ";
    return cookie;
}

// The path and query of the login page, as they go into the request line.
QByteArray LoginTarget(const Simulator& sim) {
    return sim.LoginPageUrl().mid(sim.WebBase().size()).toUtf8();
}

} // namespace

// "记住我" ticked: the session cookie has a lifetime and outlives the browser; unticked it is a
// cookie of the browser session. The automatic sign-in ticks it. Every value set is on record.
TEST(WebSide, RememberMeGivesTheSessionCookieAMaxAge) {
    Simulator sim({.sessionLifetimeSeconds = 3600});
    ASSERT_TRUE(sim.Start());
    const HttpResult plain = PostSignIn(sim, false);
    // Checked with ASSERT because the next line reads index 0, which must not happen on an empty
    // list.
    ASSERT_EQ(plain.Headers("Set-Cookie").size(), 2);
    EXPECT_FALSE(plain.Headers("Set-Cookie")[0].contains("Max-Age"));
    const HttpResult kept = PostSignIn(sim, true);
    ASSERT_EQ(kept.Headers("Set-Cookie").size(), 2);
    EXPECT_TRUE(kept.Headers("Set-Cookie")[0].contains("; Max-Age=3600"));
    EXPECT_TRUE(sim.CookieValuesSet().contains(sim.SessionCookieValue()));
    // Two sign-ins with two cookies each.
    EXPECT_EQ(sim.CookieValuesSet().size(), 4);

    Simulator automatic({.autoSignIn = true});
    ASSERT_TRUE(automatic.Start());
    const HttpResult page = Get(automatic.WebPort(), LoginTarget(automatic));
    EXPECT_TRUE(page.body.contains("name=\"remember\""));
    // The page's script ticks the box itself, so an automatic sign-in takes the same way as
    // PostSignIn with remember set.
    EXPECT_TRUE(page.body.contains("getElementById('r').checked=true"));
}

// A login page asked with a valid session goes straight to the landing page; an expired one
// shows the form again and login2 answers without a key.
TEST(WebSide, AValidSessionPassesTheLoginPageUntilItExpires) {
    // One second is long enough for the requests before the wait and is over after the 1100 ms
    // below.
    Simulator sim({.sessionLifetimeSeconds = 1});
    ASSERT_TRUE(sim.Start());
    const QByteArray cookie = CookieHeader(PostSignIn(sim, true));
    const HttpResult passed = Get(sim.WebPort(), LoginTarget(sim), {cookie});
    EXPECT_EQ(passed.status, 302);
    EXPECT_EQ(passed.Header("Location"), sim.LandingPageUrl().toUtf8());
    EXPECT_FALSE(ZoneLoginKey(sim, cookie).isEmpty());

    QTest::qWait(1100);
    // The cookie is sent again unchanged, so it is the simulator that finds the session expired
    // and not the client that forgets it.
    const HttpResult expired = Get(sim.WebPort(), LoginTarget(sim), {cookie});
    EXPECT_EQ(expired.status, 200);
    EXPECT_TRUE(expired.body.contains("type=\"password\""));
    EXPECT_TRUE(ZoneLoginKey(sim, cookie).isEmpty());
}

// Closed: login2 answers without a key and the zone refuses connections, while the session stays
// good; open again, both work.
TEST(WebSide, AClosedGameKeepsTheSessionButGivesNoKeyAndNoZone) {
    // Three ways to close the game: for a time after the start, between two times of day, and by a
    // call while running. All three go through the same checks.
    struct Case {
        const char* name;
        SimulatorOptions options;
        bool scripted;
    };
    // The window reaches ten minutes to either side of now, so the game is closed for the whole
    // test. QTime wraps at midnight: at 00:05 the window is 23:55 to 00:15, with its start later
    // in the day than its end.
    const QTime now = QTime::currentTime();
    const Case cases[] = {
        {"closed-for", {.closedForSeconds = 3600}, false},
        {"closed-between",
         {.closedBetween = std::make_pair(now.addSecs(-600), now.addSecs(600))},
         false},
        {"by the test", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Simulator sim(c.options);
        ASSERT_TRUE(sim.Start());
        if (c.scripted)
            sim.SetGameClosed(true);
        const QByteArray cookie = CookieHeader(PostSignIn(sim, true));
        EXPECT_TRUE(ZoneLoginKey(sim, cookie).isEmpty());
        // The redirect to the landing page shows that the session is still accepted, so the
        // missing key above is due to the closed game alone.
        EXPECT_EQ(Get(sim.WebPort(), LoginTarget(sim), {cookie}).status, 302);
        QTcpSocket zone;
        zone.connectToHost(QHostAddress::LocalHost, sim.ZonePort());
        // connectToHost leaves the unconnected state at once, so seeing that state again means
        // that the attempt failed or was closed.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return zone.state() == QAbstractSocket::UnconnectedState; }, 5000));
        EXPECT_TRUE(sim.Connections().empty());
        // Opening by call also ends a closure that was set through the options. The same cookie
        // then gets a key, with no new sign-in.
        sim.SetGameClosed(false);
        EXPECT_FALSE(ZoneLoginKey(sim, cookie).isEmpty());
    }
}
