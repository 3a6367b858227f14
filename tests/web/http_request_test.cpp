/*
 * Checks what HttpRequest puts on the wire and what it hands back, by sending to a loopback server
 * and reading the raw requests it received. The arguments are the address, method, proxy, user,
 * password, extra headers, body, timeout in seconds and, optionally, a text that receives the
 * response headers. The server answers from the event loop of the test's own thread, so a direct
 * call succeeds only because HttpRequest keeps events running while it waits. When the calls come
 * from worker threads, the test has to run the events itself. Failure shows as an empty result.
 */
#include "tests/support/loopback_http_server.h"
#include "web/http_request.h"

#include <gtest/gtest.h>

#include <QTimer>
#include <QtTest/QTest>

#include <atomic>
#include <thread>

namespace xy {
namespace {

using test::HeaderValues;
using test::LoopbackHttpServer;
using test::RequestBody;
using test::RequestLine;

constexpr int kTestTimeout = 5;
// Sent when the caller gives no Accept header of its own; the tests compare it as one whole value.
const QByteArray kAcceptTypes =
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";

Text ToText(const QByteArray& bytes) {
    return bytes.toStdString();
}

// ASSERT_EQ can't be used in a function that returns a value, so a wrong count is recorded as a
// failure and the test goes on. That is why the empty list needs its own answer here.
QByteArray OnlyRequest(const LoopbackHttpServer& server) {
    const QList<QByteArray> requests = server.RawRequests();
    EXPECT_EQ(requests.size(), 1);
    return requests.isEmpty() ? QByteArray() : requests.first();
}

TEST(HttpRequestTest, GetCarriesTheCompletedHeaders) {
    LoopbackHttpServer server;
    server.SetDefaultResponse(LoopbackHttpServer::Response(200, "OK", "the body"));
    const Text url = ToText(server.Url("/res/a.png?x=1"));

    Text headers;
    EXPECT_EQ(HttpRequest(url, {}, {}, {}, {}, {}, {}, kTestTimeout, &headers), "the body");

    const QByteArray request = OnlyRequest(server);
    EXPECT_EQ(RequestLine(request), "GET /res/a.png?x=1 HTTP/1.1");
    EXPECT_EQ(HeaderValues(request, "User-Agent"),
              QList<QByteArray>{"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"});
    EXPECT_EQ(HeaderValues(request, "Accept"), QList<QByteArray>{kAcceptTypes});
    // Without a Referer from the caller, the request names its own address, query included.
    EXPECT_EQ(HeaderValues(request, "Referer"), QList<QByteArray>{QByteArray(url.c_str())});
    EXPECT_EQ(HeaderValues(request, "Accept-Language"), QList<QByteArray>{"zh-cn"});
    // A GET without a body announces no length, not a length of zero.
    EXPECT_TRUE(HeaderValues(request, "Content-Length").isEmpty());
    EXPECT_TRUE(HeaderValues(request, "Expect").isEmpty());
    EXPECT_TRUE(RequestBody(request).isEmpty());
    EXPECT_TRUE(headers.starts_with("HTTP/1.1 200 OK\r\n"));
}

struct HeaderCase {
    const char* label;
    const char* callerHeaders;
    const char* name;
    const char* value; // the one value that the request carries for name
};

// Makes GoogleTest show the label for a failing row instead of the bytes of the struct.
void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.label;
}

class HeaderCompletionTest : public testing::TestWithParam<HeaderCase> {};

// Header names are matched without regard to case, so "accept:" from the caller keeps the built-in
// Accept line out. The method is given in lower case and must still go out as GET.
TEST_P(HeaderCompletionTest, CallerHeaderIsNotDoubled) {
    const HeaderCase& c = GetParam();
    LoopbackHttpServer server;
    HttpRequest(ToText(server.Url()), "get", {}, {}, {}, c.callerHeaders, {}, kTestTimeout);
    const QByteArray request = OnlyRequest(server);
    EXPECT_EQ(RequestLine(request), "GET / HTTP/1.1");
    // Comparing with a list of one also fails when a default line was added next to the caller's.
    EXPECT_EQ(HeaderValues(request, c.name), QList<QByteArray>{c.value});
}

// The last two rows send the same unended line and look at both sides of the join: were the next
// header glued onto it, X-Tag would no longer read 7 and Accept-Language would not be found as a
// header.
INSTANTIATE_TEST_SUITE_P(
    CallerHeaders, HeaderCompletionTest,
    testing::Values(HeaderCase{"LowerCaseAccept", "accept: text/plain\r\n", "Accept", "text/plain"},
                    HeaderCase{"UpperCaseReferer", "REFERER: http://elsewhere/\r\n", "Referer",
                               "http://elsewhere/"},
                    HeaderCase{"MixedCaseAcceptLanguage", "Accept-language: en\r\n",
                               "Accept-Language", "en"},
                    // A last line without its line end stays a header of its own.
                    HeaderCase{"UnendedLineKept", "X-Tag: 7", "X-Tag", "7"},
                    HeaderCase{"UnendedLineCompleted", "X-Tag: 7", "Accept-Language", "zh-cn"}));

// The body goes out byte for byte: %E4 stays three characters, which makes the announced length 9.
// A form type is filled in because the caller names none.
TEST(HttpRequestTest, PostCarriesTypeLengthAndBody) {
    LoopbackHttpServer server;
    const Bytes body = "a=1&b=%E4";
    EXPECT_EQ(HttpRequest(ToText(server.Url("/form")), "post", {}, {}, {}, {}, body, kTestTimeout),
              "ok");
    const QByteArray request = OnlyRequest(server);
    EXPECT_EQ(RequestLine(request), "POST /form HTTP/1.1");
    EXPECT_EQ(HeaderValues(request, "Content-Type"),
              QList<QByteArray>{"application/x-www-form-urlencoded"});
    EXPECT_EQ(HeaderValues(request, "Content-Length"), QList<QByteArray>{"9"});
    EXPECT_EQ(RequestBody(request), QByteArray::fromStdString(body));
}

// The caller's type wins over the default, but its length doesn't: 1 is replaced by the real size,
// 3000, and must not stand beside it, since two different lengths make a request ambiguous.
TEST(HttpRequestTest, PostKeepsTheCallersTypeAndAnnouncesOneLength) {
    LoopbackHttpServer server;
    const Bytes body(3000, 'x'); // long enough that curl would ask to continue
    HttpRequest(ToText(server.Url()), "POST", {}, {}, {},
                "content-type: text/xml\r\nContent-Length: 1\r\n", body, kTestTimeout);
    const QByteArray request = OnlyRequest(server);
    EXPECT_EQ(HeaderValues(request, "Content-Type"), QList<QByteArray>{"text/xml"});
    EXPECT_EQ(HeaderValues(request, "Content-Length"), QList<QByteArray>{"3000"});
    // With an Expect header curl would hold the body back and wait for the server's word to
    // continue.
    EXPECT_TRUE(HeaderValues(request, "Expect").isEmpty());
    EXPECT_EQ(RequestBody(request).size(), 3000);
}

// An empty body doesn't turn the call into a GET; the type and length lines are left out.
TEST(HttpRequestTest, PostWithoutBodyHasNeitherTypeNorLength) {
    LoopbackHttpServer server;
    EXPECT_EQ(HttpRequest(ToText(server.Url()), "POST", {}, {}, {}, {}, {}, kTestTimeout), "ok");
    const QByteArray request = OnlyRequest(server);
    EXPECT_EQ(RequestLine(request), "POST / HTTP/1.1");
    EXPECT_TRUE(HeaderValues(request, "Content-Type").isEmpty());
    EXPECT_TRUE(HeaderValues(request, "Content-Length").isEmpty());
    EXPECT_TRUE(RequestBody(request).isEmpty());
}

// Methods other than GET and POST are turned down before any connection is made. "GETX" shows that
// the whole word counts, not how it begins.
TEST(HttpRequestTest, OtherMethodsSendNothing) {
    LoopbackHttpServer server;
    for (const char* method : {"PUT", "delete", "HEAD", "GETX"}) {
        // Filled beforehand to show that a refused call clears the caller's text and doesn't leave
        // headers of an earlier answer in it.
        Text headers = "stale";
        EXPECT_EQ(HttpRequest(ToText(server.Url()), method, {}, {}, {}, {}, "body", kTestTimeout,
                              &headers),
                  "")
            << method;
        EXPECT_EQ(headers, "") << method;
    }
    // Checked once after the loop, so it covers all four methods.
    EXPECT_EQ(server.ConnectionCount(), 0);
}

struct AnswerCase {
    const char* label;
    // A byte array and not a C string, since one row has a zero byte in its body.
    QByteArray response;
    QByteArray body;        // what the call returns
    const char* statusLine; // how the handed-back headers start
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.label;
}

class ServerAnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(ServerAnswerTest, BodyComesBackAsSent) {
    const AnswerCase& c = GetParam();
    LoopbackHttpServer server;
    server.SetDefaultResponse(c.response);
    Text headers;
    EXPECT_EQ(HttpRequest(ToText(server.Url()), {}, {}, {}, {}, {}, {}, kTestTimeout, &headers),
              c.body.toStdString());
    EXPECT_TRUE(headers.starts_with(c.statusLine)) << headers;
}

// The status code doesn't decide success: 404 and 500 hand back their pages. A broken transfer
// does: CutShort announces 100 bytes and closes after 5, and the 5 that came are dropped. The
// zero-byte row gives its length of 3 explicitly, because a C string would end after the "a".
INSTANTIATE_TEST_SUITE_P(
    Answers, ServerAnswerTest,
    testing::Values(
        // Error pages are bodies like any other.
        AnswerCase{"NotFound",
                   LoopbackHttpServer::Response(404, "Not Found", "<h1>no such page</h1>"),
                   "<h1>no such page</h1>", "HTTP/1.1 404 Not Found\r\n"},
        AnswerCase{"ServerError", LoopbackHttpServer::Response(500, "Oops", "down"), "down",
                   "HTTP/1.1 500 Oops\r\n"},
        // No length: the body runs to the end of the connection.
        AnswerCase{"BodyToConnectionEnd", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nto the end",
                   "to the end", "HTTP/1.1 200 OK\r\n"},
        AnswerCase{"ZeroByteInBody", LoopbackHttpServer::Response(200, "OK", QByteArray("a\0b", 3)),
                   QByteArray("a\0b", 3), "HTTP/1.1 200 OK\r\n"},
        // Bad answers fail quietly.
        AnswerCase{"NotHttp", "this is not http\r\n\r\n", "", ""},
        AnswerCase{"CutShort",
                   "HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\nshort", "",
                   ""}));

TEST(HttpRequestTest, BinaryBodyIsReturnedWhole) {
    LoopbackHttpServer server;
    // Each byte is its index times 7, cut to eight bits: byte 36 is 252 and byte 37 is 259 - 256 =
    // 3. As 7 is odd, every run of 256 bytes holds each value once, zero and line ends included.
    QByteArray picture(200000, '\0');
    for (qsizetype i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<char>(i * 7);
    server.SetDefaultResponse(LoopbackHttpServer::Response(200, "OK", picture));
    EXPECT_EQ(HttpRequest(ToText(server.Url()), {}, {}, {}, {}, {}, {}, kTestTimeout),
              picture.toStdString());
}

// The filler line alone is 3012 bytes, and it must come back uncut, between the status line and
// the last header.
TEST(HttpRequestTest, LongResponseHeadersAreHandedBackWhole) {
    LoopbackHttpServer server;
    const QByteArray filler = "X-Filler: " + QByteArray(3000, 'f') + "\r\n";
    server.SetDefaultResponse(LoopbackHttpServer::Response(200, "OK", "b", filler));
    Text headers;
    EXPECT_EQ(HttpRequest(ToText(server.Url()), {}, {}, {}, {}, {}, {}, kTestTimeout, &headers),
              "b");
    EXPECT_TRUE(headers.starts_with("HTTP/1.1 200 OK\r\n"));
    EXPECT_NE(headers.find(filler.toStdString()), Text::npos);
    // The text ends with the line end of the last header; the blank line that closes the header
    // block is not part of it.
    EXPECT_TRUE(headers.ends_with("Connection: close\r\n"));
}

// Queued responses are used in order, so the first request meets the redirect and the second the
// page. The Location has no host and is resolved against the address just asked.
TEST(HttpRequestTest, RedirectIsFollowedAndOnlyTheFinalHeadersComeBack) {
    LoopbackHttpServer server;
    server.QueueResponse(LoopbackHttpServer::Response(302, "Found", "", "Location: /there\r\n"));
    server.QueueResponse(LoopbackHttpServer::Response(200, "OK", "arrived"));
    Text headers;
    EXPECT_EQ(
        HttpRequest(ToText(server.Url("/here")), {}, {}, {}, {}, {}, {}, kTestTimeout, &headers),
        "arrived");
    const QList<QByteArray> requests = server.RawRequests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(RequestLine(requests[1]), "GET /there HTTP/1.1");
    EXPECT_TRUE(headers.starts_with("HTTP/1.1 200 OK\r\n"));
    // The headers of the redirect itself must be gone, not merely placed before the final ones.
    EXPECT_EQ(headers.find("302"), Text::npos);
}

TEST(HttpRequestTest, ProxyReceivesTheWholeAddress) {
    LoopbackHttpServer proxy;
    // The leading blank is deliberate input: the proxy address must work in spite of it.
    const Text proxyAddress = " 127.0.0.1:" + std::to_string(proxy.Port());
    EXPECT_EQ(HttpRequest("http://game.example.test/fcgi-bin/x?y=1", {}, proxyAddress, {}, {}, {},
                          {}, kTestTimeout),
              "ok");
    const QByteArray request = OnlyRequest(proxy);
    // A proxy needs the full address in the request line to know where to pass the request on; a
    // server asked directly gets only the path. The host name is never looked up here, as the
    // connection goes to the proxy.
    EXPECT_EQ(RequestLine(request), "GET http://game.example.test/fcgi-bin/x?y=1 HTTP/1.1");
    EXPECT_EQ(HeaderValues(request, "Host"), QList<QByteArray>{"game.example.test"});
}

// A user and password of blanks only count as none, while a blank inside a real password is kept.
// Basic authorization is the Base64 form of "user:password".
TEST(HttpRequestTest, CredentialsAreSentOnlyWhenNotBlank) {
    LoopbackHttpServer server;
    HttpRequest(ToText(server.Url()), {}, {}, "user", "pass word", {}, {}, kTestTimeout);
    HttpRequest(ToText(server.Url()), {}, {}, "  ", " ", {}, {}, kTestTimeout);
    const QList<QByteArray> requests = server.RawRequests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(HeaderValues(requests[0], "Authorization"),
              QList<QByteArray>{"Basic " + QByteArray("user:pass word").toBase64()});
    EXPECT_TRUE(HeaderValues(requests[1], "Authorization").isEmpty());
}

// Among these are an address without a host, a blank in the host and a port above 65535. Each must
// end in an empty result, not in an exception.
TEST(HttpRequestTest, UnusableAddressesFailQuietly) {
    for (const char* url :
         {"", "http://", "http://user@127.0.0.1:1/", "http://a b/", "http://127.0.0.1:70000/"}) {
        EXPECT_EQ(HttpRequest(url, {}, {}, {}, {}, {}, {}, kTestTimeout), "") << url;
    }
}

TEST(HttpRequestTest, WindowEventsRunWhileTheWindowThreadWaits) {
    LoopbackHttpServer server; // it answers only because the waiting thread keeps serving events
    bool ticked = false;
    // A timer of zero fires only when events are processed. Nothing between here and the check
    // does that except HttpRequest, so the flag shows that it served them while waiting.
    QTimer::singleShot(0, [&] { ticked = true; });
    EXPECT_EQ(HttpRequest(ToText(server.Url()), {}, {}, {}, {}, {}, {}, kTestTimeout), "ok");
    EXPECT_TRUE(ticked);
}

TEST(HttpRequestTest, WorkerThreadsCallAtTheSameTime) {
    LoopbackHttpServer server;
    constexpr int kCallers = 4;
    std::atomic<int> answered{0};
    std::atomic<int> returned{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < kCallers; ++i) {
        // The index is captured by value because the loop changes it while the thread may still be
        // starting. The rest is captured by reference and outlives the threads, which are joined
        // below.
        callers.emplace_back([&, i] {
            const Text url = ToText(server.Url("/n" + QByteArray::number(i)));
            if (HttpRequest(url, {}, {}, {}, {}, {}, {}, kTestTimeout) == "ok")
                ++answered;
            // Counted last and for failed calls too: the wait below then ends even if a request
            // fails, and the number of answers is final by that time.
            ++returned;
        });
    }
    // The server lives on this thread: keep its events running until every caller is back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return returned.load() == kCallers; }, 20000));
    // Joining only after the wait matters: a join blocks this thread, the server on it would stop
    // answering, and the callers would run into their timeouts.
    for (std::thread& caller : callers)
        caller.join();
    EXPECT_EQ(answered.load(), kCallers);
}

} // namespace
} // namespace xy
