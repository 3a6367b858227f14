// The lines between the client and its sign-in helper: what one side writes the other reads back
// unchanged, and a malformed line is refused rather than half-read.

#include "web/sign_in_messages.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace xy::signin;

namespace {

QByteArray WithoutNewline(QByteArray line) {
    EXPECT_TRUE(line.endsWith('\n'));
    line.chop(1);
    EXPECT_FALSE(line.contains('\n'));
    return line;
}

TEST(SignInMessages, CommandsReadBackAsWritten) {
    const ShowWindow window{
        u"星野王国挂机助手  V1.0 (作者主页 www.example.com)"_s, 697, 397, 230, -20, 50};
    const auto shown = DecodeCommand(WithoutNewline(EncodeCommand(window)));
    ASSERT_TRUE(shown && std::holds_alternative<ShowWindow>(*shown));
    const auto& w = std::get<ShowWindow>(*shown);
    EXPECT_EQ(w.caption, window.caption);
    EXPECT_EQ(std::tuple(w.width, w.height, w.opacity, w.left, w.top),
              std::tuple(697, 397, 230, -20, 50));

    const QString login = u"http://127.0.0.1:8080/cgi-bin/login?link_target=blank&s_url=http"
                          u"%3A%2F%2Fgame/iframe.html&css="_s;
    const auto open = DecodeCommand(WithoutNewline(EncodeCommand(OpenAddress{login})));
    ASSERT_TRUE(open && std::holds_alternative<OpenAddress>(*open));
    EXPECT_EQ(std::get<OpenAddress>(*open).address, login);

    const auto capture =
        DecodeCommand(WithoutNewline(EncodeCommand(CaptureWindow{u"/tmp/a b/sign-in.png"_s})));
    ASSERT_TRUE(capture && std::holds_alternative<CaptureWindow>(*capture));
    EXPECT_EQ(std::get<CaptureWindow>(*capture).file, u"/tmp/a b/sign-in.png"_s);

    EXPECT_EQ(EncodeCommand(HideBrowser{}), "hide-browser\n");
    EXPECT_EQ(EncodeCommand(CloseWindow{}), "close\n");
    EXPECT_TRUE(std::holds_alternative<HideBrowser>(*DecodeCommand("hide-browser")));
    EXPECT_TRUE(std::holds_alternative<CloseWindow>(*DecodeCommand("close")));
}

TEST(SignInMessages, ANavigationReadsBackAsWritten) {
    const QString address = u"http://127.0.0.1:8080/iframe.html?a=1 2"_s;
    const auto event = DecodeEvent(WithoutNewline(EncodeEvent(Navigated{address})));
    ASSERT_TRUE(event && std::holds_alternative<Navigated>(*event));
    EXPECT_EQ(std::get<Navigated>(*event).address, address);
}

TEST(SignInMessages, ACookieReadsBackWithEveryAttribute) {
    struct Case {
        const char* name;
        QByteArray value;
        QString domain;
        std::optional<QDateTime> expiry;
        bool secure;
        bool httpOnly;
    };
    const Case cases[] = {
        {"session cookie", "abc123", u"127.0.0.1"_s, std::nullopt, false, true},
        {"value with separators", "a b;c=d%e\te", u".game.test"_s,
         QDateTime::fromMSecsSinceEpoch(1893456000000, Qt::UTC), true, false},
        {"empty value", "", {}, std::nullopt, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QNetworkCookie cookie("skey", c.value);
        cookie.setDomain(c.domain);
        cookie.setPath(u"/"_s);
        if (c.expiry)
            cookie.setExpirationDate(*c.expiry);
        cookie.setSecure(c.secure);
        cookie.setHttpOnly(c.httpOnly);
        const QUrl origin(u"http://127.0.0.1:8080/cgi-bin/ptlogin"_s);

        const QByteArray line = WithoutNewline(EncodeEvent(CookieSet{cookie, origin}));
        const auto event = DecodeEvent(line);
        ASSERT_TRUE(event && std::holds_alternative<CookieSet>(*event)) << line.constData();
        const CookieSet& read = std::get<CookieSet>(*event);
        EXPECT_EQ(read.origin, origin);
        EXPECT_EQ(read.cookie.name(), "skey");
        EXPECT_EQ(read.cookie.value(), c.value);
        EXPECT_EQ(read.cookie.domain(), c.domain);
        EXPECT_EQ(read.cookie.path(), u"/"_s);
        EXPECT_EQ(read.cookie.isSessionCookie(), !c.expiry.has_value());
        if (c.expiry) {
            EXPECT_EQ(read.cookie.expirationDate(), *c.expiry);
        }
        EXPECT_EQ(read.cookie.isSecure(), c.secure);
        EXPECT_EQ(read.cookie.isHttpOnly(), c.httpOnly);
    }
}

TEST(SignInMessages, AMessageTooLongForTheReaderIsNotWrittenAtAll) {
    // Every byte of a binary value takes three on the line.
    const QByteArray fits(kMaxLineLength / 3 - 100, '\xFF');
    const QByteArray tooLong(kMaxLineLength / 3 + 1, '\xFF');
    const QUrl origin(u"http://127.0.0.1:8080/"_s);
    const QByteArray line = EncodeEvent(CookieSet{QNetworkCookie("skey", fits), origin});
    ASSERT_FALSE(line.isEmpty());
    const auto event = DecodeEvent(WithoutNewline(line));
    ASSERT_TRUE(event && std::holds_alternative<CookieSet>(*event));
    EXPECT_EQ(std::get<CookieSet>(*event).cookie.value(), fits);

    EXPECT_TRUE(EncodeEvent(CookieSet{QNetworkCookie("skey", tooLong), origin}).isEmpty());
    EXPECT_TRUE(EncodeEvent(Navigated{QString(kMaxLineLength, u'a')}).isEmpty());
    EXPECT_TRUE(EncodeCommand(OpenAddress{QString(kMaxLineLength, u'a')}).isEmpty());
}

TEST(SignInMessages, MalformedLinesAreRefused) {
    const QByteArray tooLong = "navigated " + QByteArray(kMaxLineLength, 'a');
    const QByteArray cases[] = {
        "",
        "navigated",                                 // a field missing
        "navigated a b",                             // one too many
        "cookie a b c d e f g h i",                  // more fields than any message has
        "navigated http://x/ y",                     // a raw space inside an address
        "navigated %zz",                             // a broken escape
        "navigated %4",                              // a cut escape
        "navigated a\r",                             // a character that is never written
        "Navigated a",                               // verbs are lower case
        "launch a",                                  // an unknown verb
        tooLong,                                     // longer than any line may be
        "cookie http%3A%2F%2Fh%2F n v d %2F  0",     // seven fields
        "cookie http%3A%2F%2Fh%2F n v d %2F  2 0",   // a flag that is not 0 or 1
        "cookie http%3A%2F%2Fh%2F n v d %2F x 0 0",  // an expiry that is no number
        "cookie http%3A%2F%2Fh%2F  v d %2F  0 0",    // a cookie without a name
        "cookie http%3A%2F%2F%20%2F n v d %2F  0 0", // an origin that is no address
        "window c 0 397 230 50 50",                  // no width
        "window c 697 397 256 50 50",                // opacity beyond 255
        "window c 697 397 230 50",                   // the top missing
        "window c 697 397 230 50 5x",                // a top that is no number
        "open",                                      // no address
        "close now",                                 // close takes nothing
    };
    for (const QByteArray& line : cases) {
        SCOPED_TRACE(line.left(80).constData());
        EXPECT_FALSE(DecodeCommand(line).has_value());
        EXPECT_FALSE(DecodeEvent(line).has_value());
    }
}

TEST(SignInMessages, LinesAreCutAtNewlinesAcrossReads) {
    LineReader reader;
    EXPECT_TRUE(reader.Feed("navig").isEmpty());
    EXPECT_EQ(reader.Feed("ated a\nclose\nhide-"), (QList<QByteArray>{"navigated a", "close"}));
    EXPECT_EQ(reader.Feed("browser\n"), (QList<QByteArray>{"hide-browser"}));
}

TEST(SignInMessages, AnOverlongLineIsDroppedWholeAndTheNextOneKept) {
    LineReader reader;
    const QByteArray chunk(kMaxLineLength / 2 + 1, 'x');
    EXPECT_TRUE(reader.Feed("navigated " + chunk).isEmpty());
    EXPECT_TRUE(reader.Feed(chunk).isEmpty());
    // The tail of the long line arrives with the next line.
    EXPECT_EQ(reader.Feed(chunk + "\nclose\n"), (QList<QByteArray>{"close"}));
    // A line of exactly the limit still counts.
    const QByteArray longest = "open " + QByteArray(kMaxLineLength - 5, 'a');
    EXPECT_EQ(reader.Feed(longest + '\n'), (QList<QByteArray>{longest}));
}

} // namespace
