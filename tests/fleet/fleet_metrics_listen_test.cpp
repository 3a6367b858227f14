// The fleet's second listener for Prometheus (--metrics-listen): /metrics without the token on
// loopback, the bearer token elsewhere, nothing but /metrics; the main listener keeping /metrics
// behind the token; every series the fleet promises, with its type and help; and the program
// refusing a metrics address off this machine without TLS or consent.

#include "fleet_fixture.h"
#include "raw_http.h"

#include "accounts/accounts_model.h"
#include "control/control_client.h"
#include "fleet/fleet_metrics.h"
#include "fleet/metrics_http_server.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

// The server in Listening gets this same value that the tests put into headers, cookies and
// queries, so a refusal there comes from how the token is sent and not from a wrong token.
const QByteArray kToken = QByteArray(64, 'c');

// Writes the request by hand, so the path goes out just as given, "/../" included. `more` must be
// whole header lines, each ending in \r\n, because the blank line that ends the head follows it
// directly.
QByteArray Get(quint16 port, const QByteArray& path, const QByteArray& more = {}) {
    return Exchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + more + "\r\n");
}

class FleetMetricsListenTest : public FleetFixture {
protected:
    // The state files are written before the client starts, and the wait lasts until it has
    // answered; otherwise a test could read the metrics before the battle count is known. Row 0 is
    // the one account this fixture makes.
    void SetUp() override {
        m_a = Account(u"a"_s);
        Write(m_a, u"phase"_s, "logged-in");
        Write(m_a, u"battles"_s, "5");
        Supervise(QStringLiteral(XY_FAKE_CLIENT));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return m_supervisor->Model()->Row(0).reach == accounts::AccountRow::Reach::Answered;
            },
            10000));
    }
    // Port 0 lets the system pick a free port, which the tests read back with Port(). EXPECT is
    // used because ASSERT returns void and cannot stand in a function with a result. The server
    // holds a raw pointer to the supervisor, so the tests keep it in a local that is gone before
    // teardown.
    std::unique_ptr<fleet::MetricsHttpServer> Listening(bool needsToken) {
        auto server = std::make_unique<fleet::MetricsHttpServer>(m_supervisor.get(), kToken, false,
                                                                 needsToken);
        QString why;
        EXPECT_TRUE(server->Listen(QHostAddress::LocalHost, 0, {}, {}, &why)) << why.toStdString();
        return server;
    }

    QString m_a;
};

TEST_F(FleetMetricsListenTest, OnLoopbackMetricsNeedNoTokenAndNothingElseIsServed) {
    const auto server = Listening(false);
    const QByteArray metrics = Get(server->Port(), "/metrics");
    EXPECT_TRUE(metrics.startsWith("HTTP/1.1 200")) << metrics.left(80).toStdString();
    // The 5 is what SetUp wrote to the battles file, come back through the client's answer and the
    // supervisor's model.
    EXPECT_TRUE(metrics.contains("xingye_battles_total{account=\"a\"} 5\n"));
    // These requests carry the right token, so a 404 means the path is not served here rather than
    // that the token is lacking. The third path starts with "/metrics" to show that a matching
    // prefix is not enough.
    for (const QByteArray& path :
         {"/"_ba, "/api/accounts"_ba, "/metrics/../api/accounts"_ba, "/api/accounts/a/stop"_ba}) {
        SCOPED_TRACE(path.toStdString());
        const QByteArray other =
            Get(server->Port(), path, "Authorization: Bearer " + kToken + "\r\n");
        EXPECT_TRUE(other.startsWith("HTTP/1.1 404")) << other.left(80).toStdString();
        EXPECT_FALSE(other.contains("\"a\""));
    }
    // The path is right and only the method is wrong, hence 405 and not 404.
    const QByteArray post = Exchange(server->Port(), "POST /metrics HTTP/1.1\r\nHost: x\r\n"
                                                     "Content-Length: 0\r\n\r\n");
    EXPECT_TRUE(post.startsWith("HTTP/1.1 405")) << post.left(80).toStdString();
}

TEST_F(FleetMetricsListenTest, ElsewhereTheBearerTokenIsStillNeeded) {
    // The address is still loopback; the flag alone turns the token check on, so no outside
    // address is needed to test it.
    const auto server = Listening(true);
    // The right token in a cookie or in the query is refused like none at all; it counts only as
    // an Authorization header.
    EXPECT_TRUE(Get(server->Port(), "/metrics").startsWith("HTTP/1.1 401"));
    EXPECT_TRUE(Get(server->Port(), "/metrics", "Cookie: xingye_fleet=" + kToken + "\r\n")
                    .startsWith("HTTP/1.1 401"));
    EXPECT_TRUE(Get(server->Port(), "/metrics?token=" + kToken).startsWith("HTTP/1.1 401"));
    const QByteArray served =
        Get(server->Port(), "/metrics", "Authorization: Bearer " + kToken + "\r\n");
    EXPECT_TRUE(served.startsWith("HTTP/1.1 200")) << served.left(80).toStdString();
    EXPECT_FALSE(served.contains(kToken));
}

TEST_F(FleetMetricsListenTest, EverySeriesIsThereWithItsTypeAndHelp) {
    const QByteArray text =
        fleet::MetricsText(fleet::ViewAccounts(*m_supervisor, QDateTime::currentDateTime()));
    struct Family {
        const char* name;
        const char* type;
    };
    // The first entry spells out Family because the list's type is deduced from it; the bare pairs
    // after it then convert.
    for (const Family family : {Family{"xingye_battles_total", "counter"},
                                {"xingye_experience_total", "counter"},
                                {"xingye_level", "gauge"},
                                {"xingye_phase", "gauge"},
                                {"xingye_reconnections_total", "counter"},
                                {"xingye_last_battle_timestamp_seconds", "gauge"},
                                {"xingye_push_failures_total", "counter"},
                                {"xingye_healthy", "gauge"},
                                {"xingye_clients", "gauge"},
                                {"xingye_fleet_resident_memory_bytes", "gauge"},
                                {"xingye_fleet_private_memory_bytes", "gauge"},
                                {"xingye_fleet_cpu_seconds_total", "counter"}}) {
        SCOPED_TRACE(family.name);
        const QByteArray name = family.name;
        // The newline in front ties the match to the start of a line. The very first family has
        // none before it, hence the startsWith.
        EXPECT_TRUE(text.contains("\n# TYPE " + name + ' ' + family.type + '\n') ||
                    text.startsWith("# TYPE " + name + ' ' + family.type + '\n'));
        // Group 2 is the family's name, and the \S after it demands some text, so a HELP line
        // without words does not count.
        static const QRegularExpression kHelp(u"(^|\n)# HELP (\\S+) \\S.*\n"_s);
        bool helped = false;
        for (auto it = kHelp.globalMatch(QString::fromUtf8(text)); it.hasNext();) {
            if (it.next().captured(2) == QString::fromLatin1(name))
                helped = true;
        }
        EXPECT_TRUE(helped);
    }
    // The fleet's own figures are its process's.
    static const QRegularExpression kPrivate(u"\nxingye_fleet_private_memory_bytes (\\d+)\n"_s);
    const auto match = kPrivate.match(QString::fromUtf8(text));
    ASSERT_TRUE(match.hasMatch());
    // The bound of 1048576 also catches a wrong unit: 20 MiB told in KiB would read 20480 and
    // fail.
    EXPECT_GT(match.captured(1).toLongLong(), 1024 * 1024);
}

// The fleet program with a metrics listener on a port of its choosing, which it says.
TEST_F(FleetMetricsListenTest, TheProgramServesMetricsThereAndKeepsThemBehindTheTokenOnThePage) {
    QProcess fleet;
    fleet.start(QStringLiteral(XY_FLEET_PROGRAM),
                {u"--root"_s, Root(), u"--client"_s, QStringLiteral(XY_FAKE_CLIENT), u"--listen"_s,
                 u"127.0.0.1:0"_s, u"--metrics-listen"_s, u"127.0.0.1:0"_s});
    ASSERT_TRUE(fleet.waitForStarted());
    QString said;
    // Both ports are given as 0, so the real ones can be learnt only from what the program prints.
    static const QRegularExpression kPage(u"网页：http://127\\.0\\.0\\.1:(\\d+)/"_s);
    static const QRegularExpression kMetrics(u"监控数据：http://127\\.0\\.0\\.1:(\\d+)/metrics"_s);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each read returns only what is new and the two lines may come apart, so the text is
            // gathered before matching.
            said += QString::fromUtf8(fleet.readAllStandardError());
            return kPage.match(said).hasMatch() && kMetrics.match(said).hasMatch();
        },
        15000))
        << said.toStdString();
    const auto page = static_cast<quint16>(kPage.match(said).captured(1).toUInt());
    const auto metrics = static_cast<quint16>(kMetrics.match(said).captured(1).toUInt());
    EXPECT_TRUE(Get(metrics, "/metrics").startsWith("HTTP/1.1 200"));
    EXPECT_TRUE(Get(page, "/metrics").startsWith("HTTP/1.1 401"));
    // The program has a token of its own, kept under its root, so kToken would not do here.
    EXPECT_TRUE(
        Get(page, "/metrics",
            "Authorization: Bearer " + Read(Root(), u".xingye-fleet/token"_s).toLatin1() + "\r\n")
            .startsWith("HTTP/1.1 200"));
    // Exit code 0 shows that the program ends in order when asked to, within the time given.
    fleet.terminate();
    ASSERT_TRUE(fleet.waitForFinished(20000));
    EXPECT_EQ(fleet.exitCode(), 0);
}

TEST_F(FleetMetricsListenTest, AMetricsAddressElsewhereWithoutTlsOrConsentIsRefused) {
    QProcess fleet;
    fleet.start(QStringLiteral(XY_FLEET_PROGRAM),
                {u"--root"_s, Root(), u"--metrics-listen"_s, u"0.0.0.0:0"_s});
    // A program that took the address would go on running, so the wait itself fails if there is no
    // refusal.
    ASSERT_TRUE(fleet.waitForFinished(10000));
    EXPECT_EQ(fleet.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(fleet.readAllStandardError()).contains(u"须用 TLS"_s));
}

} // namespace
