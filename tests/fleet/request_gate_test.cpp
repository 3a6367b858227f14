// Who the fleet's server lets in, decided without a network: the token's three ways in, the
// Origin of a change, and the minute after ten wrong tokens.

#include "fleet/fleet_token.h"
#include "fleet/request_gate.h"

#include <gtest/gtest.h>

using namespace xy::fleet;
using Kind = GateVerdict::Kind;

namespace {

// Hands made-up requests to RequestGate and checks the verdict: Pass, Trade or Refuse, with its
// HTTP status. Get builds a request that shows no token, the tests fill in what they need, and the
// time is an argument in milliseconds, so a minute passes without waiting. The table's cases each
// have a gate of their own, while the tests of failures keep one gate over many calls, because the
// failures it remembers for each address are what they examine.
const QByteArray kToken(64, 'a');
// As long as the right token, so it is refused for its content and not for its length.
const QByteArray kWrong(64, 'b');

// The host is what an Origin is compared with, and the address is what failures are counted by.
GateRequest Get(QByteArray path = "/api/accounts") {
    GateRequest request;
    request.method = "GET";
    request.path = std::move(path);
    request.host = "127.0.0.1:8686";
    request.address = QStringLiteral("127.0.0.1");
    return request;
}

// An empty field stands for something the request did not show; the first field only names the
// case when a check fails.
struct GateCase {
    const char* what;
    QByteArray method;
    QByteArray query;
    QByteArray cookie;
    QByteArray authorization;
    QByteArray origin;
    Kind kind;
    int status;
};

class RequestGateCaseTest : public testing::TestWithParam<GateCase> {};

TEST_P(RequestGateCaseTest, Decides) {
    // A new gate for each case, so no wrong token of one case counts against another.
    RequestGate gate(kToken, false);
    GateRequest request = Get();
    request.method = GetParam().method;
    request.query = GetParam().query;
    request.cookie = GetParam().cookie;
    request.authorization = GetParam().authorization;
    request.origin = GetParam().origin;
    const GateVerdict verdict = gate.Check(request, 0);
    EXPECT_EQ(verdict.kind, GetParam().kind) << GetParam().what;
    EXPECT_EQ(verdict.status, GetParam().status) << GetParam().what;
    // Holds for every verdict, refusals included: the answer's body must not give the token back.
    EXPECT_FALSE(verdict.body.contains(kToken)) << GetParam().what;
}

// Another cookie comes first, so the gate has to find its own among several. It must stay below
// kToken, since globals of one file are initialised in order.
const QByteArray kCookie = "theme=dark; xingye_fleet=" + kToken;
const QByteArray kOwnOrigin = "http://127.0.0.1:8686";

// 401 is for no valid token, 403 for a valid one with an Origin that does not fit, 400 for a token
// in a POST's address. With the cookie a POST needs the page's own Origin; with the bearer token
// it may have none, but a foreign one is still refused. The Origin that merely begins with the own
// one shows that the whole value is compared.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestGateCaseTest,
    testing::Values(
        GateCase{"nothing shown", "GET", {}, {}, {}, {}, Kind::Refuse, 401},
        GateCase{"the cookie", "GET", {}, kCookie, {}, {}, Kind::Pass, 200},
        GateCase{"a wrong cookie", "GET", {}, "xingye_fleet=" + kWrong, {}, {}, Kind::Refuse, 401},
        GateCase{"a shorter token", "GET", {}, "xingye_fleet=aaaa", {}, {}, Kind::Refuse, 401},
        GateCase{"the bearer token", "GET", {}, {}, "Bearer " + kToken, {}, Kind::Pass, 200},
        GateCase{
            "the token in the address", "GET", "token=" + kToken, {}, {}, {}, Kind::Trade, 303},
        GateCase{"the token in a POST's address",
                 "POST",
                 "token=" + kToken,
                 {},
                 {},
                 kOwnOrigin,
                 Kind::Refuse,
                 400},
        GateCase{
            "a POST with the cookie and no Origin", "POST", {}, kCookie, {}, {}, Kind::Refuse, 403},
        GateCase{"a POST with the cookie from another site",
                 "POST",
                 {},
                 kCookie,
                 {},
                 "http://127.0.0.1:8686.evil.example",
                 Kind::Refuse,
                 403},
        GateCase{"a POST with the cookie from the page",
                 "POST",
                 {},
                 kCookie,
                 {},
                 kOwnOrigin,
                 Kind::Pass,
                 200},
        GateCase{"a script's POST", "POST", {}, {}, "Bearer " + kToken, {}, Kind::Pass, 200},
        GateCase{"a script's POST from another site",
                 "POST",
                 {},
                 {},
                 "Bearer " + kToken,
                 "http://evil.example",
                 Kind::Refuse,
                 403}));

TEST(RequestGateTest, TheTradeSetsAStrictCookieAndKeepsTheRestOfTheAddress) {
    // The second argument puts "; Secure" into the cookie; the other tests pass false.
    RequestGate gate(kToken, true);
    GateRequest request = Get("/");
    request.query = "sort=phase&token=" + kToken;
    const GateVerdict verdict = gate.Check(request, 0);
    ASSERT_EQ(verdict.kind, Kind::Trade);
    // Must hold before the headers are read by index: the cookie comes first, the new address
    // second.
    ASSERT_EQ(verdict.headers.size(), 2);
    EXPECT_EQ(verdict.headers[0].second,
              "xingye_fleet=" + kToken + "; Path=/; HttpOnly; SameSite=Strict; Secure");
    EXPECT_EQ(verdict.headers[1].second, "/?sort=phase");
}

TEST(RequestGateTest, TheTokenPastedUnderAnotherNameIsTakenOutOfTheAddressToo) {
    RequestGate gate(kToken, false);
    GateRequest request = Get("/");
    // What goes: values equal to the token under either name, the bare token without a name, and
    // the name token even with no value. "%74oken" is token once decoded, so it goes too. Only
    // sort=phase and x=1 are left.
    request.query =
        "sort=phase&token=" + kToken + "&loken=" + kToken + "&x=1&" + kToken + "&token&%74oken=";
    const GateVerdict verdict = gate.Check(request, 0);
    ASSERT_EQ(verdict.kind, Kind::Trade);
    EXPECT_EQ(verdict.headers[1].second, "/?sort=phase&x=1");
}

TEST(RequestGateTest, TenWrongTokensInAMinuteShutTheAddressOutForTheRestOfIt) {
    RequestGate gate(kToken, false);
    GateRequest wrong = Get();
    wrong.authorization = "Bearer " + kWrong;
    GateRequest right = Get();
    right.authorization = "Bearer " + kToken;
    GateRequest elsewhere = right;
    elsewhere.address = QStringLiteral("192.0.2.7");
    // With ten failures allowed, these fall at 0, 1000 and so on up to 9000 ms, each still
    // answered with 401.
    for (int i = 0; i < RequestGate::kMaxFailures; ++i)
        EXPECT_EQ(gate.Check(wrong, i * 1000).status, 401);
    EXPECT_EQ(gate.Check(wrong, 10'000).status, 429);
    // The right token does not help from an address that is shut out, while another address is not
    // affected.
    EXPECT_EQ(gate.Check(right, 10'000).status, 429);
    EXPECT_EQ(gate.Check(elsewhere, 10'000).kind, Kind::Pass);
    // A minute after the first failure only nine are left in the window.
    EXPECT_EQ(gate.Check(right, 60'000).kind, Kind::Pass);
}

TEST(RequestGateTest, ManyAddressesDoNotGrowTheTableWithoutEnd) {
    RequestGate gate(kToken, false);
    GateRequest wrong = Get();
    wrong.authorization = "Bearer " + kWrong;
    // Three times as many addresses as are kept, so earlier ones have to make way.
    for (int i = 0; i < 3 * RequestGate::kKeptAddresses; ++i) {
        // The number is written in hexadecimal, and the first address is 2001:db8::0, the one
        // asked about again at the end.
        wrong.address = QStringLiteral("2001:db8::%1").arg(i, 0, 16);
        gate.Check(wrong, i * 100);
    }
    // Still decides for an address of long ago as for a new one.
    wrong.address = QStringLiteral("2001:db8::0");
    EXPECT_EQ(gate.Check(wrong, 3 * RequestGate::kKeptAddresses * 100).status, 401);
}

TEST(SameSecretTest, ComparesWholeSecrets) {
    EXPECT_TRUE(SameSecret(kToken, kToken));
    EXPECT_FALSE(SameSecret(kWrong, kToken));
    // The shorter and the longer secret each agree with the token as far as both reach, so
    // comparing only the common part would accept them.
    EXPECT_FALSE(SameSecret(kToken.left(63), kToken));
    EXPECT_FALSE(SameSecret(kToken + 'a', kToken));
    // Two empty secrets do not match, so showing nothing never fits a token that is empty.
    EXPECT_FALSE(SameSecret({}, {}));
}

TEST(CookieValueTest, FindsTheNamedCookieOnly) {
    EXPECT_EQ(CookieValue("a=1; xingye_fleet=abc; b=2", "xingye_fleet"), "abc");
    // The name must match as a whole; finding it at the end of a longer name is not enough.
    EXPECT_EQ(CookieValue("not_xingye_fleet=abc", "xingye_fleet"), QByteArray());
}

} // namespace
