#include "tests/support/loopback_http_server.h"
#include "web/plain_download.h"

#include <gtest/gtest.h>

namespace xy {
namespace {

using test::HeaderValues;
using test::LoopbackHttpServer;
using test::RequestLine;

constexpr int kTestTimeout = 5;

struct DownloadCase {
    const char* label;
    QByteArray response;
    const char* body;
};

void PrintTo(const DownloadCase& c, std::ostream* os) {
    *os << c.label;
}

class PlainDownloadTest : public testing::TestWithParam<DownloadCase> {};

TEST_P(PlainDownloadTest, ReturnsTheWholeBodyOrNothing) {
    const DownloadCase& c = GetParam();
    LoopbackHttpServer server;
    server.SetDefaultResponse(c.response);
    EXPECT_EQ(PlainDownload(server.Url("/3.txt").toStdString(), kTestTimeout), c.body);
    const QList<QByteArray> requests = server.RawRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(RequestLine(requests[0]), "GET /3.txt HTTP/1.1");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PlainDownloadTest,
    testing::Values(
        DownloadCase{"Ok", LoopbackHttpServer::Response(200, "OK", "【xy】1.0【xy】"),
                     "【xy】1.0【xy】"},
        DownloadCase{"NoContent", LoopbackHttpServer::Response(204, "No Content", ""), ""},
        // An error page is not the file asked for.
        DownloadCase{"NotFound", LoopbackHttpServer::Response(404, "Not Found", "missing"), ""},
        DownloadCase{"Unavailable", LoopbackHttpServer::Response(503, "Busy", "later"), ""},
        DownloadCase{"NotHttp", "garbage\r\n\r\n", ""}));

// Three ways to fail without an answer: a refused connection, no address, and a scheme other than
// HTTP.
TEST(PlainDownloadFailureTest, NoServerGivesEmptyBytes) {
    EXPECT_EQ(PlainDownload("http://127.0.0.1:1/x", kTestTimeout), "");
    EXPECT_EQ(PlainDownload("", kTestTimeout), "");
    EXPECT_EQ(PlainDownload("ftp://127.0.0.1:1/x", kTestTimeout), "");
}

TEST(PlainDownloadFailureTest, RedirectIsFollowed) {
    LoopbackHttpServer server;
    server.QueueResponse(LoopbackHttpServer::Response(301, "Moved", "", "Location: /new\r\n"));
    server.QueueResponse(LoopbackHttpServer::Response(200, "OK", "moved here"));
    EXPECT_EQ(PlainDownload(server.Url("/old").toStdString(), kTestTimeout), "moved here");
    EXPECT_EQ(HeaderValues(server.RawRequests().value(1), "User-Agent"),
              QList<QByteArray>{"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"});
}

} // namespace
} // namespace xy
