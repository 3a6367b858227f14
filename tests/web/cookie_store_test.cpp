/*
 * Fills the process-wide cookie store and checks, through real requests to a loopback server,
 * which cookies go out again. Cookies enter by a response's Set-Cookie headers, by Add with an
 * origin address, or by AddLine as a tab-separated line. A request is sent before its own response
 * is read, so a cookie set by a response shows only from the next request on. Since the store is
 * shared by the whole process, the fixture empties it around each test.
 */
#include "tests/support/loopback_http_server.h"
#include "web/cookie_store.h"
#include "web/http_request.h"
#include "web/plain_download.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace xy {
namespace {

using test::HeaderValues;
using test::LoopbackHttpServer;

constexpr int kTestTimeout = 5;

// The cookies of a request's Cookie header, sorted, or empty when it has none.
QList<QByteArray> SentCookies(const QByteArray& request) {
    QList<QByteArray> cookies;
    for (const QByteArray& header : HeaderValues(request, "Cookie")) {
        // "a=1; b=two words" splits into "a=1" and " b=two words"; trimming removes the blank
        // after the semicolon and leaves the one inside the value.
        for (const QByteArray& cookie : header.split(';'))
            cookies.append(cookie.trimmed());
    }
    // Sorted, so that the tests can compare with a fixed list and don't depend on the order in
    // which the cookies were sent.
    std::sort(cookies.begin(), cookies.end());
    return cookies;
}

// Without requests this is an empty array, which SentCookies reads as a request without cookies.
QByteArray LastRequest(const LoopbackHttpServer& server) {
    const QList<QByteArray> requests = server.RawRequests();
    return requests.isEmpty() ? QByteArray() : requests.last();
}

// No headers are passed in, so a Cookie header in the request can come only from the store.
Text Get(const QByteArray& url) {
    return HttpRequest(url.toStdString(), {}, {}, {}, {}, {}, {}, kTestTimeout);
}

class CookieStoreTest : public testing::Test {
protected:
    void SetUp() override { CookieStore::Instance().Clear(); }
    // The store outlives the test, so cookies left here would go out with requests of later suites
    // in the same process.
    void TearDown() override { CookieStore::Instance().Clear(); }
    LoopbackHttpServer m_server;
};

TEST_F(CookieStoreTest, SetCookiesOfAResponseGoBackToThatHostOnly) {
    m_server.QueueResponse(LoopbackHttpServer::Response(
        200, "OK", "set", "Set-Cookie: a=1; Path=/\r\nSet-Cookie: b=two words\r\n"));
    EXPECT_EQ(Get(m_server.Url("/login")), "set");
    // The cookies came with the answer to this request, too late to be sent with it.
    EXPECT_TRUE(SentCookies(LastRequest(m_server)).isEmpty());

    Get(m_server.Url("/next"));
    // The second cookie names no path and gets the default one for /login, which is the root, so
    // it reaches /next as well.
    EXPECT_EQ(SentCookies(LastRequest(m_server)), (QList<QByteArray>{"a=1", "b=two words"}));

    // The same server under another host name is another host.
    Get("http://localhost:" + QByteArray::number(m_server.Port()) + "/next");
    // The count proves that the third request arrived; the empty cookie list after it then speaks
    // about that request and not about the one before.
    EXPECT_EQ(m_server.RawRequests().size(), 3);
    EXPECT_TRUE(SentCookies(LastRequest(m_server)).isEmpty());
}

TEST_F(CookieStoreTest, CookiesOfLongResponseHeadersAreKept) {
    // Puts more than 2000 bytes of other headers ahead of the cookie line, which must still be
    // read.
    const QByteArray filler = "X-Filler: " + QByteArray(2000, 'f') + "\r\n";
    m_server.QueueResponse(
        LoopbackHttpServer::Response(200, "OK", "set", filler + "Set-Cookie: late=1\r\n"));
    Get(m_server.Url());
    Get(m_server.Url());
    EXPECT_EQ(SentCookies(LastRequest(m_server)), QList<QByteArray>{"late=1"});
}

// The first answer stores s=old, the second overwrites it, and the third request shows that one
// cookie is left, not two of the same name.
TEST_F(CookieStoreTest, ResponseCookieReplacesTheStoredOne) {
    m_server.QueueResponse(LoopbackHttpServer::Response(200, "OK", "", "Set-Cookie: s=old\r\n"));
    m_server.QueueResponse(LoopbackHttpServer::Response(200, "OK", "", "Set-Cookie: s=new\r\n"));
    Get(m_server.Url());
    Get(m_server.Url());
    Get(m_server.Url());
    EXPECT_EQ(SentCookies(LastRequest(m_server)), QList<QByteArray>{"s=new"});
}

struct BrowserCookieCase {
    const char* label;
    const char* name;
    const char* domain; // empty: the origin's host
    const char* path;
    bool httpOnly;
    const char* requestPath;
    bool sent;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it, a parameter is printed as raw bytes.
void PrintTo(const BrowserCookieCase& c, std::ostream* os) {
    *os << c.label;
}

class BrowserCookieTest : public CookieStoreTest,
                          public testing::WithParamInterface<BrowserCookieCase> {};

TEST_P(BrowserCookieTest, ReachesTheMatchingRequests) {
    const BrowserCookieCase& c = GetParam();
    QNetworkCookie cookie(c.name, "v1");
    cookie.setDomain(c.domain);
    cookie.setPath(c.path);
    cookie.setHttpOnly(c.httpOnly);
    // Add has to succeed for the rows that are not sent too: a cookie of another domain or path is
    // stored, and only the request shows that it doesn't match.
    ASSERT_TRUE(CookieStore::Instance().Add(cookie, QUrl(m_server.Url())));

    Get(m_server.Url(c.requestPath));
    const QList<QByteArray> expected =
        c.sent ? QList<QByteArray>{QByteArray(c.name) + "=v1"} : QList<QByteArray>{};
    EXPECT_EQ(SentCookies(LastRequest(m_server)), expected);
}

// A path covers what lies below it: /cgi-bin reaches /cgi-bin/login but not /other. An empty path
// still reaches the root.
INSTANTIATE_TEST_SUITE_P(
    Cookies, BrowserCookieTest,
    testing::Values(
        BrowserCookieCase{"HostOnly", "uin", "", "", false, "/", true},
        BrowserCookieCase{"HttpOnlyWithDomain", "skey", "127.0.0.1", "/", true, "/any/where", true},
        BrowserCookieCase{"PathMatches", "p", "", "/cgi-bin", false, "/cgi-bin/login", true},
        BrowserCookieCase{"PathDiffers", "p", "", "/cgi-bin", false, "/other", false},
        BrowserCookieCase{"OtherDomain", "o", "other.test", "/", false, "/", false}));

TEST_F(CookieStoreTest, ExpiredBrowserCookieRemovesTheStoredOne) {
    const QUrl origin(m_server.Url());
    QNetworkCookie keep("keep", "1");
    QNetworkCookie gone("gone", "1");
    keep.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
    ASSERT_TRUE(CookieStore::Instance().Add(keep, origin));
    ASSERT_TRUE(CookieStore::Instance().Add(gone, origin));
    gone.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(-1));
    // Same name, domain and path as the stored cookie but a date in the past: Add removes the
    // stored one and still reports success.
    ASSERT_TRUE(CookieStore::Instance().Add(gone, origin));

    Get(m_server.Url());
    EXPECT_EQ(SentCookies(LastRequest(m_server)), QList<QByteArray>{"keep=1"});
}

// Refused are an empty name, a tab in the name, a line break in the value, and a cookie without an
// origin to take its host from. The request at the end shows that a refusal also leaves nothing
// behind.
TEST_F(CookieStoreTest, UnstorableCookiesAreRefused) {
    const QUrl origin(m_server.Url());
    EXPECT_FALSE(CookieStore::Instance().Add(QNetworkCookie("", "v"), origin));
    EXPECT_FALSE(CookieStore::Instance().Add(QNetworkCookie("a\tb", "v"), origin));
    EXPECT_FALSE(CookieStore::Instance().Add(QNetworkCookie("a", "v\r\nX: y"), origin));
    EXPECT_FALSE(CookieStore::Instance().Add(QNetworkCookie("a", "v"), QUrl()));
    Get(m_server.Url());
    EXPECT_TRUE(SentCookies(LastRequest(m_server)).isEmpty());
}

// Sharing is checked both ways: the download sends the cookie added by hand, and the cookie its
// answer sets goes out with the following HttpRequest.
TEST_F(CookieStoreTest, PlainDownloadSharesTheJar) {
    ASSERT_TRUE(CookieStore::Instance().Add(QNetworkCookie("uin", "7"), QUrl(m_server.Url())));
    m_server.QueueResponse(LoopbackHttpServer::Response(200, "OK", "", "Set-Cookie: got=1\r\n"));
    PlainDownload(m_server.Url().toStdString(), kTestTimeout);
    EXPECT_EQ(SentCookies(LastRequest(m_server)), QList<QByteArray>{"uin=7"});
    Get(m_server.Url());
    EXPECT_EQ(SentCookies(LastRequest(m_server)), (QList<QByteArray>{"got=1", "uin=7"}));
}

TEST_F(CookieStoreTest, ClearForgetsEveryCookie) {
    ASSERT_TRUE(CookieStore::Instance().Add(QNetworkCookie("uin", "7"), QUrl(m_server.Url())));
    CookieStore::Instance().Clear();
    Get(m_server.Url());
    EXPECT_TRUE(SentCookies(LastRequest(m_server)).isEmpty());
}

TEST_F(CookieStoreTest, AKeptLineOfNoPathIsTheCookieOfTheRootPath) {
    // Two lines of one cookie, the first without a path: one cookie, the later value.
    const QByteArray host = "127.0.0.1\tFALSE\t";
    // The host text already ends in a tab and another follows at once, so the path field is empty.
    // The next line has "/" there, and the two must count as the same cookie.
    ASSERT_TRUE(CookieStore::Instance().AddLine(host + "\tFALSE\t4102444800\tuin\told"));
    ASSERT_TRUE(CookieStore::Instance().AddLine(host + "/\tFALSE\t4102444800\tuin\tnew"));
    EXPECT_EQ(CookieStore::Instance().Lines(),
              std::vector<QByteArray>{host + "/\tFALSE\t4102444800\tuin\tnew"});
    Get(m_server.Url());
    EXPECT_EQ(SentCookies(LastRequest(m_server)), QList<QByteArray>{"uin=new"});
}

} // namespace
} // namespace xy
