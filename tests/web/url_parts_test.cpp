/*
 * Runs one table of addresses through the four URL splitting calls, so each row states the host,
 * the host with port, the port and the path expected together. A new case needs only a new row.
 */
#include "web/url_parts.h"

#include <gtest/gtest.h>

namespace xy {
namespace {

struct UrlCase {
    const char* label;
    const char* url;
    const char* host;
    const char* hostWithPort;
    int port;
    const char* path;
};

// GoogleTest finds this function by argument type and prints the label for a failed case instead
// of the struct's raw bytes.
void PrintTo(const UrlCase& c, std::ostream* os) {
    *os << c.label;
}

class UrlPartsTest : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlPartsTest, SplitsTheAddress) {
    const UrlCase& c = GetParam();
    EXPECT_EQ(UrlHost(c.url, false), c.host);
    EXPECT_EQ(UrlHost(c.url, true), c.hostWithPort);
    EXPECT_EQ(UrlPort(c.url), c.port);
    EXPECT_EQ(UrlPath(c.url), c.path);
}

// The port is 80 when no colon follows the host, but 0 when the colon has no digits after it. The
// oversized port is expected as 65536, one past the largest valid port, 65535. Host names come
// back in lower case, while the path keeps its case.
INSTANTIATE_TEST_SUITE_P(
    Addresses, UrlPartsTest,
    testing::Values(UrlCase{"HostPortPathQuery", "http://Host:8080/a/b?c=1", "host", "host:8080",
                            8080, "/a/b?c=1"},
                    UrlCase{"NoPath", "http://host", "host", "host", 80, "/"},
                    UrlCase{"RootPath", "http://host/", "host", "host", 80, "/"},
                    UrlCase{"UpperCaseHost", "http://WWW.Example.Test/Path/X.PNG",
                            "www.example.test", "www.example.test", 80, "/Path/X.PNG"},
                    // Only "http://" is a scheme: the rest starts the host at the first character.
                    UrlCase{"HttpsIsNoScheme", "https://x/y", "https", "https:", 0, "//x/y"},
                    UrlCase{"UpperCaseScheme", "HTTP://x/y", "http", "http:", 0, "//x/y"},
                    UrlCase{"NoScheme", "host.test:81/q", "host.test", "host.test:81", 81, "/q"},
                    UrlCase{"EmptyPort", "http://host:/p", "host", "host:", 0, "/p"},
                    UrlCase{"HugePort", "http://host:99999999999/p", "host", "host:99999999999",
                            65536, "/p"},
                    UrlCase{"Empty", "", "", "", 80, "/"}));

} // namespace
} // namespace xy
