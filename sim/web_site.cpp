/*
 * Answers the simulator's HTTP requests by turning a WebRequest into a WebAnswer, with Handle()
 * choosing the page by path. The usual path runs from the login form to the sign-in post, which
 * sets a session cookie and redirects; login2 exchanges that cookie for a key, and the award call
 * presents the key to collect a mini-game's reward. What must survive between these requests lives
 * in State, so the order of calls is enforced there: no session means no key, and no matching key
 * or open credit cycle means no award. Static pages, generated images, update files and a few test
 * addresses need no sign-in.
 */
#include "sim/web_site.h"

#include "sim/http_server.h"
#include "sim/notice_texts.h"
#include "sim/png_art.h"
#include "sim/state.h"

#include <QRegularExpression>

namespace xy::sim::detail {

namespace {

const char kStyle[] =
    "body{font-family:'WenQuanYi Micro Hei','Microsoft "
    "YaHei',sans-serif;background:#dff1ff;margin:0}"
    ".box{width:360px;margin:40px auto;padding:24px 32px;background:#fff;border-radius:12px;"
    "box-shadow:0 2px 12px #8ab}"
    "h1{color:#2a6fb0;font-size:24px;margin:0 0 16px}label{display:block;margin:10px 0}"
    "input{width:200px;padding:4px;font-size:15px}button{font-size:16px;padding:6px "
    "28px;margin-top:8px}"
    ".hint{color:#789;font-size:12px}.error{color:#c0392b;font-weight:bold}";

// Only the title is escaped here. The body goes in as markup, so callers must escape values they
// place in it. The three values are filled in by one arg() call, so a marker such as %2 inside the
// body is not replaced.
QString Page(const QString& title, const QString& body) {
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "<style>%2</style></head>\n<body>%3</body></html>\n")
        .arg(title.toHtmlEscaped(), QString::fromLatin1(kStyle), body);
}

// An empty ZIP archive (only the end-of-central-directory record).
QByteArray EmptyZip() {
    QByteArray zip = QByteArray::fromHex("504B0506");
    // The 4-byte signature and 18 zero bytes make 22 bytes, the size of the record without a
    // comment. The zeros state that there are no entries, no directory and no comment.
    zip.append(QByteArray(18, '\0'));
    return zip;
}

WebAnswer Bytes(const QByteArray& contentType, const QByteArray& body) {
    WebAnswer answer;
    answer.headers.append(QPair<QByteArray, QByteArray>("Content-Type", contentType));
    answer.body = body;
    return answer;
}

struct AwardItems {
    int money = 50;
    int power = 0;
    // Despite its name, this amount is added to the world's credits in Award().
    int exp = 2;
    int intellect = 0;
    int charm = 0;
};

// Each game starts from 50 money and 2 exp, and three ids add 3 of one attribute. Id 2058 gives 50
// money, 2 exp and 3 charm; an unknown id, or 0 from text that is no number, gives just the base.
AwardItems AwardFor(int gameId) {
    AwardItems items;
    if (gameId == 2054) {
        items.intellect = 3;
    } else if (gameId == 2058) {
        items.charm = 3;
    } else if (gameId == 2017) {
        items.power = 3;
    }
    return items;
}

// The code is derived from the outcome text: 0 for the success text, 1 for anything else. The
// literal must therefore stay identical to the one in Award(). Each arg() call fills the lowest
// marker left, so the calls must keep the order of the numbers.
QByteArray AwardXml(const QString& outcome, const AwardItems& items) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                          "<result><code>%1</code><msg><![CDATA[%2]]></msg><money>%3</money>"
                          "<power>%4</power><exp>%5</exp><intellect>%6</intellect><charm>%7</"
                          "charm></result>\n")
        .arg(outcome == QStringLiteral("成功获得奖励") ? 0 : 1)
        .arg(outcome)
        .arg(items.money)
        .arg(items.power)
        .arg(items.exp)
        .arg(items.intellect)
        .arg(items.charm)
        .toUtf8();
}

} // namespace

WebAnswer HtmlAnswer(const QString& html, int status) {
    WebAnswer answer;
    answer.status = status;
    answer.headers.append(
        QPair<QByteArray, QByteArray>("Content-Type", "text/html; charset=utf-8"));
    answer.body = html.toUtf8();
    return answer;
}

WebAnswer NotFound() {
    return HtmlAnswer(Page(QStringLiteral("404 Not Found"),
                           QStringLiteral("<div class=\"box\"><h1>404 Not Found</h1>"
                                          "<p>这个地址上什么也没有。</p></div>")),
                      404);
}

// The base address is taken as a function and called when an answer needs it, so the port does not
// have to be known when the site is constructed.
WebSite::WebSite(State& state, std::function<QString()> webBase)
    : m_state(state), m_webBase(std::move(webBase)) {}

// The two prefixes are tested first and hand over whole subtrees, including their own 404 answers;
// the remaining paths must match exactly. The HTTP method is not looked at here, only in SignIn().
WebAnswer WebSite::Handle(const WebRequest& request) {
    const QByteArray& path = request.path;
    if (path.startsWith("/test/")) {
        return TestAddress(request);
    }
    if (path.startsWith("/res/")) {
        return Resource(request);
    }
    if (path == "/cgi-bin/login") {
        return LoginPage(request);
    }
    if (path == "/cgi-bin/ptlogin") {
        return SignIn(request);
    }
    if (path == "/fcgi-bin/login2") {
        return ZoneLogin(request);
    }
    if (path == "/cgi-bin/hurdle_game_award") {
        return Award(request);
    }
    if (path == "/iframe.html") {
        return HtmlAnswer(Page(QStringLiteral("星野王国"),
                               QStringLiteral("<div class=\"box\"><h1>欢迎来到星野王国</h1>"
                                              "<p>登录成功，游戏正在载入……</p></div>")));
    }
    if (path == "/update/3.txt") {
        const QString text =
            QStringLiteral(
                "星野王国挂机助手\r\n最新版本：【xy】%1【xy】\r\n下载：%2/update/xywg.zip\r\n")
                .arg(m_state.Options().versionText, m_webBase());
        // The text is converted to GBK to agree with the charset in the header. Its download link
        // leads to the archive address answered just below.
        return Bytes("text/plain; charset=gbk", Gbk(text));
    }
    if (path == "/update/xywg.zip") {
        return Bytes("application/zip", EmptyZip());
    }
    if (path == "/start.html" || path == "/") {
        return HtmlAnswer(Page(QStringLiteral("星野王国挂机助手"),
                               QStringLiteral("<div class=\"box\"><h1>星野王国挂机助手</h1>"
                                              "<p>这是模拟服务器的起始页。</p></div>")));
    }
    return NotFound();
}

WebAnswer WebSite::LoginPage(const WebRequest& request) {
    // The query is looked for in the target because the path does not carry it. Any question mark,
    // even with nothing after it, selects the sign-in form.
    if (!request.target.contains('?')) {
        // The game site's own login page.
        return HtmlAnswer(Page(
            QStringLiteral("星野王国 - 登录"),
            QStringLiteral("<div class=\"box\"><h1>星野王国</h1><p>请从首页登录。</p></div>")));
    }
    const SimulatorOptions& options = m_state.Options();
    QString landing = QString::fromUtf8(QueryValue(request.target, "s_url"));
    // A missing or relative s_url, or one starting with https, is replaced by the simulator's own
    // landing page.
    if (!landing.startsWith(QLatin1String("http://"))) {
        landing = m_webBase() + QStringLiteral("/iframe.html");
    }
    // A browser that still holds a valid session goes straight on, as the operator's page does.
    if (m_state.SessionAccount(CookieValue(request, kSessionCookie))) {
        // Returning here, before an account is chosen, means that a browser already signed in does
        // not use up a turn of the automatic sign-in.
        WebAnswer answer =
            HtmlAnswer(Page(QStringLiteral("星野王国"), QStringLiteral("<p>正在进入……</p>")), 302);
        answer.headers.append(QPair<QByteArray, QByteArray>("Location", landing.toUtf8()));
        return answer;
    }
    // The automatic sign-in hands out one account per page load; the hint names it.
    const QString account = options.autoSignIn && options.accounts > 0
                                ? QString::number(m_state.NextAutoSignInAccount())
                            : options.accounts > 0 ? QString::number(m_state.Account())
                                                   : options.account;
    QString script;
    if (options.autoSignIn) {
        // Fills in the form by its element ids and submits it after the delay, so the ids u, p, r
        // and login must match the form below. Markers are filled by number, not by position: the
        // delay goes to %3 although %4 stands earlier in the text.
        script =
            QStringLiteral("<script>setTimeout(function(){document.getElementById('u').value='%1';"
                           "document.getElementById('p').value='%2';"
                           "document.getElementById('r').checked=%4;document.getElementById('login'"
                           ").submit();},%3);"
                           "</script>")
                .arg(account.toHtmlEscaped(), options.password.toHtmlEscaped())
                .arg(options.autoSignInDelayMs)
                .arg(options.autoSignInRemembers ? QStringLiteral("true")
                                                 : QStringLiteral("false"));
    }
    // The field names u, p, remember and s_url are the ones SignIn() reads from the posted body.
    // The hidden s_url carries the landing address through the post. Without automatic sign-in the
    // script is empty and %4 leaves nothing behind.
    const QString body =
        QStringLiteral("<div class=\"box\"><h1>星野王国 帐号登录</h1>"
                       "<form id=\"login\" method=\"post\" action=\"/cgi-bin/ptlogin\">"
                       "<input type=\"hidden\" name=\"s_url\" value=\"%1\">"
                       "<label>帐号 <input id=\"u\" name=\"u\" autocomplete=\"username\"></label>"
                       "<label>密码 <input id=\"p\" name=\"p\" type=\"password\" "
                       "autocomplete=\"current-password\"></label>"
                       "<label><input id=\"r\" name=\"remember\" type=\"checkbox\" value=\"1\" "
                       "style=\"width:auto\"> 记住我</label>"
                       "<button id=\"go\" type=\"submit\">登录</button></form>"
                       "<p class=\"hint\">模拟服务器 · 演示帐号 %2 · 密码 %3</p></div>%4")
            .arg(landing.toHtmlEscaped(), account.toHtmlEscaped(), options.password.toHtmlEscaped(),
                 script);
    return HtmlAnswer(Page(QStringLiteral("星野王国 - 帐号登录"), body));
}

WebAnswer WebSite::SignIn(const WebRequest& request) {
    if (request.method != "POST") {
        return HtmlAnswer(Page(QStringLiteral("405"),
                               QStringLiteral("<div class=\"box\">请使用登录表单。</div>")),
                          405);
    }
    const SimulatorOptions& options = m_state.Options();
    // Spaces around the account are dropped, but the password is compared exactly as it was sent.
    const QString account = QString::fromUtf8(FormValue(request.body, "u")).trimmed();
    const QString password = QString::fromUtf8(FormValue(request.body, "p"));
    const std::optional<std::uint32_t> known = m_state.AccountOf(account);
    // An unknown account and a wrong password get the same page, and neither creates a session or
    // sets a cookie.
    if (!known || password != options.password) {
        return HtmlAnswer(
            Page(QStringLiteral("星野王国 - 登录失败"),
                 QStringLiteral("<div class=\"box\"><h1>星野王国 帐号登录</h1>"
                                "<p class=\"error\">帐号或密码错误，请重新输入。</p>"
                                "<p><a href=\"javascript:history.back()\">返回</a></p></div>")));
    }
    QString landing = QString::fromUtf8(FormValue(request.body, "s_url"));
    // The same rule as in LoginPage() is applied again, because a client may post the form without
    // having loaded that page.
    if (!landing.startsWith(QLatin1String("http://"))) {
        landing = m_webBase() + QStringLiteral("/iframe.html");
    }
    // From here on the sign-in counts: the session is stored in State before the answer that
    // carries its cookie is built.
    const QByteArray session = m_state.SignIn(*known);
    // "记住我" ticked: the session outlives the browser, for as long as it is valid (a month when
    // sessions do not expire); otherwise it is a cookie of this browser session only.
    QByteArray lasting;
    // Browsers send a checkbox only when it is ticked, so a missing field means no. A lifetime of
    // 600 gives Max-Age=600; without a lifetime it is 30 * 24 * 3600 = 2592000 seconds. When
    // lasting stays empty, neither cookie gets a Max-Age.
    if (FormValue(request.body, "remember") == "1") {
        const int seconds =
            options.sessionLifetimeSeconds > 0 ? options.sessionLifetimeSeconds : 30 * 24 * 3600;
        lasting = "; Max-Age=" + QByteArray::number(seconds);
    }
    WebAnswer answer =
        HtmlAnswer(Page(QStringLiteral("星野王国"), QStringLiteral("<p>正在进入……</p>")), 302);
    answer.headers.append(QPair<QByteArray, QByteArray>("Location", landing.toUtf8()));
    answer.headers.append(QPair<QByteArray, QByteArray>(
        "Set-Cookie", QByteArray(kSessionCookie) + '=' + session + "; Path=/; HttpOnly" + lasting));
    // The account text with the letter o in front, for example o100001. This cookie lacks
    // HttpOnly, so scripts on the page can read it, unlike the session cookie.
    const QByteArray uin = "o" + account.toUtf8();
    answer.headers.append(
        QPair<QByteArray, QByteArray>("Set-Cookie", "xy_uin=" + uin + "; Path=/" + lasting));
    // Both values are reported to State, so that a test can search the logs for them through
    // CookieValuesSet().
    m_state.NoteCookieSet(session);
    m_state.NoteCookieSet(uin);
    return answer;
}

// The session and the closed state are checked before IssueKey(), so a refused call leaves the
// account's previous key valid. A successful call replaces it, and Award() then rejects the old
// one.
WebAnswer WebSite::ZoneLogin(const WebRequest& request) {
    WebAnswer answer;
    answer.headers.append(
        QPair<QByteArray, QByteArray>("Content-Type", "text/plain; charset=utf-8"));
    const std::optional<std::uint32_t> account =
        m_state.SessionAccount(CookieValue(request, kSessionCookie));
    if (!account || m_state.GameClosed()) {
        return answer; // no session, or the game is closed: an empty body
    }
    const QByteArray key = m_state.IssueKey(*account);
    // With a single account the configured text is returned, because AccountOf() later compares
    // angel_uin with exactly that text. With many accounts the decimal number serves the same
    // purpose.
    const QByteArray uin = m_state.Options().accounts > 0 ? QByteArray::number(*account)
                                                          : m_state.Options().account.toUtf8();
    // The skey value is made up for each answer and not stored, so nothing here can check it
    // later; angel_key is the one that Award() compares.
    answer.body = "result=0&angel_uin=" + uin + "&angel_key=" + key + "&skey=@" + RandomToken(9) +
                  "&platfrom_src=2";
    return answer;
}

// The checks run in a fixed order: an armed failure, then the key, then the credit cycle. A
// failure a test has armed is used up even by a call with a wrong key, and a call that fails
// either of the first two checks leaves the cycle unclaimed, so the client can renew its login and
// try again.
WebAnswer WebSite::Award(const WebRequest& request) {
    const QByteArray uin = QueryValue(request.target, "angel_uin");
    const QByteArray key = QueryValue(request.target, "angel_key");
    const int gameId = QueryValue(request.target, "id").toInt();
    const std::optional<std::uint32_t> account = m_state.AccountOf(QString::fromUtf8(uin));
    const QByteArray lastKey = account ? m_state.LastKey(*account) : QByteArray();
    QString outcome;
    AwardItems items = AwardFor(gameId);
    if (m_state.TakeAwardFailure()) {
        // The empty key is refused separately because an account that has not called login2 yet
        // has an empty last key, which an empty parameter would otherwise match.
        outcome = QStringLiteral("系统繁忙，请稍后再试");
    } else if (!account || key.isEmpty() || key != lastKey) {
        outcome = QStringLiteral("登录态失效，请重新登录");
    } else if (!m_state.ClaimCredit(*account, gameId)) {
        outcome = QStringLiteral("您还没有开始游戏哦");
    } else {
        outcome = QStringLiteral("成功获得奖励");
        // The lambda runs while State holds its mutex, so it must only touch the world; calling a
        // State method from inside would lock the same mutex twice.
        m_state.WithWorld(*account, [&](World& world) {
            world.money += static_cast<std::uint32_t>(items.money);
            world.credits += static_cast<std::uint32_t>(items.exp);
            world.power += static_cast<std::uint32_t>(items.power);
            world.intellect += static_cast<std::uint32_t>(items.intellect);
            world.charm += static_cast<std::uint32_t>(items.charm);
            return 0;
        });
    }
    if (outcome != QStringLiteral("成功获得奖励")) {
        // The zeros are written out because a default AwardItems already holds 50 money and 2 exp,
        // which a failed call would then report.
        items = AwardItems{0, 0, 0, 0, 0};
    }
    return Bytes("text/xml; charset=utf-8", AwardXml(outcome, items));
}

WebAnswer WebSite::Resource(const WebRequest& request) {
    // One digit from 1 to 9 selects the layer. The id is limited to nine digits, so the largest,
    // 999999999, still fits the unsigned conversion below.
    static const QRegularExpression avatar(
        QStringLiteral("^/res/avatar/([1-9])/(\\d{1,9})_big\\.png$"));
    static const QRegularExpression icon(QStringLiteral("^/res/combat/icons/(\\d{1,5})-\\.png$"));
    const QString path = QString::fromLatin1(request.path);
    if (const auto match = avatar.match(path); match.hasMatch()) {
        return Bytes("image/png",
                     AvatarLayerPng(match.captured(1).toInt(), match.captured(2).toUInt()));
    }
    if (const auto match = icon.match(path); match.hasMatch()) {
        // The icon id is passed on as text, not as a number, so leading zeros are kept.
        return Bytes("image/png", PetIconPng(match.captured(1).toLatin1()));
    }
    return NotFound();
}

// Fixed addresses for trying out an HTTP client: one shows what it sent, one sets cookies and one
// leaves it waiting.
WebAnswer WebSite::TestAddress(const WebRequest& request) {
    if (request.path == "/test/echo") {
        // The request as received: request line, headers, blank line, body.
        QByteArray text = request.method + ' ' + request.target + " HTTP/1.1\r\n";
        // Headers are written in the order of the list, and a repeated name appears as often as it
        // was received.
        for (const auto& [name, value] : request.headers) {
            text += name + ": " + value + "\r\n";
        }
        text += "\r\n" + request.body;
        return Bytes("text/plain; charset=utf-8", text);
    }
    if (request.path == "/test/set-cookies") {
        WebAnswer answer = Bytes("text/plain; charset=utf-8", "two cookies\n");
        // Two separate headers of the same name, so a client that keeps only one value per header
        // name loses a cookie.
        answer.headers.append(QPair<QByteArray, QByteArray>("Set-Cookie", "xy_first=one; Path=/"));
        answer.headers.append(QPair<QByteArray, QByteArray>("Set-Cookie", "xy_second=two; Path=/"));
        return answer;
    }
    if (request.path == "/test/hang") {
        WebAnswer answer;
        // Marks the request as one to leave without a reply, which lets a test exercise a client's
        // timeout. Describe() reads the same flag and logs "(no answer)" in place of a status.
        answer.neverAnswer = true;
        return answer;
    }
    return NotFound();
}

QString WebSite::Describe(const WebRequest& request, const WebAnswer& answer) {
    // Only the path: queries and bodies may hold keys and passwords.
    return QStringLiteral("web %1 %2 -> %3")
        .arg(QString::fromLatin1(request.method), QString::fromLatin1(request.path))
        .arg(answer.neverAnswer ? QStringLiteral("(no answer)") : QString::number(answer.status));
}

} // namespace xy::sim::detail
