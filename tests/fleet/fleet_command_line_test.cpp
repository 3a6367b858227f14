// xingye-fleet's command line: what it takes, and what it refuses before anything starts.

#include "fleet/fleet_command_line.h"

#include <gtest/gtest.h>

using namespace xy::fleet;
using namespace Qt::StringLiterals;

namespace {

FleetCommandLine Parse(const QStringList& arguments) {
    return ParseFleetCommandLine(QStringList{u"xingye-fleet"_s} + arguments);
}

TEST(FleetCommandLineTest, ListensOnLoopbackByDefault) {
    const FleetCommandLine line = Parse({u"--root"_s, u"/srv/accounts"_s});
    ASSERT_TRUE(line.error.isEmpty()) << line.error.toStdString();
    EXPECT_EQ(line.listenAddress, QHostAddress(QHostAddress::LocalHost));
    EXPECT_EQ(line.listenPort, 8686);
    EXPECT_EQ(line.signInsAtOnce, 3);
}

struct LineCase {
    const char* what;
    QStringList arguments;
    bool accepted;
};

class FleetCommandLineCaseTest : public testing::TestWithParam<LineCase> {};

TEST_P(FleetCommandLineCaseTest, AcceptsOrRefuses) {
    const FleetCommandLine line = Parse(GetParam().arguments);
    EXPECT_EQ(line.error.isEmpty(), GetParam().accepted)
        << GetParam().what << ": " << line.error.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FleetCommandLineCaseTest,
    testing::Values(
        LineCase{"no root and no list", {}, false},
        LineCase{"both a root and a list", {u"--root"_s, u"a"_s, u"--accounts"_s, u"b"_s}, false},
        LineCase{"a list", {u"--accounts"_s, u"accounts.ini"_s}, true},
        LineCase{"start plan", {u"--root"_s, u"a"_s, u"--start"_s, u"plan"_s}, true},
        LineCase{"start something else", {u"--root"_s, u"a"_s, u"--start"_s, u"temple"_s}, false},
        LineCase{
            "no sign-ins at once", {u"--root"_s, u"a"_s, u"--sign-ins-at-once"_s, u"0"_s}, false},
        LineCase{"another loopback port",
                 {u"--root"_s, u"a"_s, u"--listen"_s, u"127.0.0.1:9000"_s},
                 true},
        LineCase{"IPv6 loopback", {u"--root"_s, u"a"_s, u"--listen"_s, u"[::1]:9000"_s}, true},
        LineCase{"a port past the last",
                 {u"--root"_s, u"a"_s, u"--listen"_s, u"127.0.0.1:70000"_s},
                 false},
        LineCase{"every address without TLS",
                 {u"--root"_s, u"a"_s, u"--listen"_s, u"0.0.0.0:8686"_s},
                 false},
        LineCase{"every address, plain HTTP asked for",
                 {u"--root"_s, u"a"_s, u"--listen"_s, u"0.0.0.0:8686"_s, u"--insecure-http"_s},
                 true},
        LineCase{"every address with TLS",
                 {u"--root"_s, u"a"_s, u"--listen"_s, u"0.0.0.0:8686"_s, u"--tls-cert"_s,
                  u"c.pem"_s, u"--tls-key"_s, u"k.pem"_s},
                 true},
        LineCase{"the page's address of a port not yet chosen",
                 {u"--root"_s, u"a"_s, u"--listen"_s, u"127.0.0.1:0"_s, u"--print-url"_s},
                 false},
        LineCase{"the page's address of a chosen port",
                 {u"--root"_s, u"a"_s, u"--listen"_s, u"127.0.0.1:9000"_s, u"--print-url"_s},
                 true},
        LineCase{"metrics on loopback",
                 {u"--root"_s, u"a"_s, u"--metrics-listen"_s, u"127.0.0.1:9686"_s},
                 true},
        LineCase{"metrics without a port",
                 {u"--root"_s, u"a"_s, u"--metrics-listen"_s, u"127.0.0.1"_s},
                 false},
        LineCase{"metrics on every address without TLS",
                 {u"--root"_s, u"a"_s, u"--metrics-listen"_s, u"0.0.0.0:9686"_s},
                 false},
        LineCase{
            "metrics on every address, plain HTTP asked for",
            {u"--root"_s, u"a"_s, u"--metrics-listen"_s, u"0.0.0.0:9686"_s, u"--insecure-http"_s},
            true},
        LineCase{"a certificate without its key",
                 {u"--root"_s, u"a"_s, u"--tls-cert"_s, u"c.pem"_s},
                 false}));

} // namespace
