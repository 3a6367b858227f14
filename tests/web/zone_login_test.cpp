#include "tests/support/loopback_http_server.h"
#include "web/cookie_store.h"
#include "web/zone_login.h"

#include <gtest/gtest.h>

namespace xy {
namespace {

struct AnswerCase {
    const char* label;
    const char* answer;
    const char* loginKey;
    const char* accountNumber;
    const char* sessionPrefix;
    const char* awardQueryTail;
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.label;
}

class ZoneLoginAnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(ZoneLoginAnswerTest, YieldsTheFourValues) {
    const AnswerCase& c = GetParam();
    const LoginValues values = ParseZoneLoginAnswer(c.answer);
    EXPECT_EQ(values.loginKey, c.loginKey);
    EXPECT_EQ(values.accountNumber, c.accountNumber);
    EXPECT_EQ(values.sessionPrefix, c.sessionPrefix);
    EXPECT_EQ(values.awardQueryTail, c.awardQueryTail);
}

// The login key is the text between its marker and "&skey=", written as upper-case hex: "k1Z"
// gives 6B 31 5A. The session prefix is the account number as eight hex digits, so 123456 gives
// 0001E240; a number that is not decimal or exceeds 4294967295 gives zeros. "12x4" becomes "12X4"
// as the account number, but the query tail keeps its case.
INSTANTIATE_TEST_SUITE_P(
    Answers, ZoneLoginAnswerTest,
    testing::Values(AnswerCase{"Complete", "result=0&angel_uin=123456&angel_key=k1Z&skey=@abc",
                               "6B315A", "123456", "0001E240", "&angel_uin=123456&angel_key=k1Z"},
                    // No key marker: no key, however good the account number.
                    AnswerCase{"NoKeyMarker", "&angel_uin=123456&skey=x", "", "", "00000000",
                               "&angel_uin=123456"},
                    AnswerCase{"AccountNotDecimal", "&angel_uin=12x4&angel_key=AB&skey=", "4142",
                               "12X4", "00000000", "&angel_uin=12x4&angel_key=AB"},
                    AnswerCase{"LargestAccount", "&angel_uin=4294967295&angel_key=K&skey=", "4B",
                               "4294967295", "FFFFFFFF", "&angel_uin=4294967295&angel_key=K"},
                    // Beyond 32 bits there is no prefix that fits the packet frame.
                    AnswerCase{"AccountBeyond32Bits", "&angel_uin=4294967296&angel_key=K&skey=",
                               "4B", "4294967296", "00000000", "&angel_uin=4294967296&angel_key=K"},
                    AnswerCase{"Empty", "", "", "", "00000000", "&angel_uin="},
                    AnswerCase{"ErrorPage", "<html>500 Internal Server Error</html>", "", "",
                               "00000000", "&angel_uin="}));

TEST(ZoneLoginTest, AddressIsBuiltFromTheHost) {
    EXPECT_EQ(ZoneLoginAddress("api.example.test"),
              "http://api.example.test/fcgi-bin/login2?platfrom_src=2");
}

TEST(ZoneLoginTest, CallCarriesTheBrowserCookiesAndReadsTheAnswer) {
    CookieStore::Instance().Clear();
    test::LoopbackHttpServer server;
    // The answer is read up to its first zero byte.
    constexpr char kAnswer[] = "&angel_uin=123456&angel_key=secret&skey=zz\0&angel_key=late";
    server.SetDefaultResponse(
        test::LoopbackHttpServer::Response(200, "OK", QByteArray(kAnswer, sizeof kAnswer - 1)));
    QNetworkCookie session("uin", "o0123456");
    ASSERT_TRUE(CookieStore::Instance().Add(session, QUrl(server.Url())));

    const Text host = "127.0.0.1:" + std::to_string(server.Port());
    const LoginValues values = FetchZoneLogin(host, 5);

    const QList<QByteArray> requests = server.RawRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(test::RequestLine(requests[0]), "GET /fcgi-bin/login2?platfrom_src=2 HTTP/1.1");
    EXPECT_EQ(test::HeaderValues(requests[0], "Cookie"), QList<QByteArray>{"uin=o0123456"});
    EXPECT_EQ(values.loginKey, "736563726574");
    EXPECT_EQ(values.accountNumber, "123456");
    EXPECT_EQ(values.sessionPrefix, "0001E240");
    EXPECT_EQ(values.awardQueryTail, "&angel_uin=123456&angel_key=secret");
}

// Relies on nothing listening on port 1 of this machine.
TEST(ZoneLoginTest, NoServerGivesAnEmptyKey) {
    EXPECT_TRUE(FetchZoneLogin("127.0.0.1:1", 2).loginKey.empty());
}

} // namespace
} // namespace xy
