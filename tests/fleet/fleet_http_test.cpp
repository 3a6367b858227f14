// The fleet's server as a browser and a script meet it, over real HTTP on loopback: nothing
// without the token, the token in the address traded for a cookie, the bearer token for
// scripts, a limit on wrong tokens, changes only by POST from the page's own origin, requests
// past the cap refused, no path's trick reaching a folder the fleet does not run, and /metrics
// in Prometheus' text format.

#include "fleet_fixture.h"

#include "accounts/accounts_model.h"
#include "control/control_client.h"
#include "fleet/fleet_http_server.h"
#include "fleet/fleet_metrics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTcpSocket>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kToken = QByteArray(64, 'a');

struct Answer {
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    QByteArray Header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
};

class FleetHttpTest : public FleetFixture {
protected:
    void SetUp() override {
        m_a = Account(u"a"_s);
        Write(m_a, u"phase"_s, "logged-in");
        Write(m_a, u"battles"_s, "7");
        Write(m_a, u"nickname"_s, "星野小勇士");
        Supervise(QStringLiteral(XY_FAKE_CLIENT));
        m_server = std::make_unique<fleet::FleetHttpServer>(m_supervisor.get(), kToken, false);
        QString why;
        ASSERT_TRUE(m_server->Listen(QHostAddress::LocalHost, 0, {}, {}, &why))
            << why.toStdString();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return control::ChannelListens(m_a) &&
                       m_supervisor->Model()->Row(0).reach == accounts::AccountRow::Reach::Answered;
            },
            10000));
        // Every request below comes without a cookie jar of its own.
        m_network.setCookieJar(nullptr);
    }
    void TearDown() override {
        m_server.reset();
        FleetFixture::TearDown();
    }

    QString Origin() const { return u"http://127.0.0.1:%1"_s.arg(m_server->Port()); }
    QUrl Url(const QString& pathAndQuery) const { return QUrl(Origin() + pathAndQuery); }

    Answer Ask(const QByteArray& method, const QString& path,
               const QList<QPair<QByteArray, QByteArray>>& headers = {},
               const QByteArray& body = {}) {
        QNetworkRequest request(Url(path));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        for (const auto& [key, value] : headers)
            request.setRawHeader(key, value);
        if (method == "POST")
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              "application/x-www-form-urlencoded");
        QNetworkReply* reply =
            method == "POST" ? m_network.post(request, body) : m_network.get(request);
        EXPECT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000));
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      reply->readAll(), reply->rawHeaderPairs()};
        reply->deleteLater();
        return answer;
    }
    QPair<QByteArray, QByteArray> Cookie() const { return {"Cookie", "xingye_fleet=" + kToken}; }
    QPair<QByteArray, QByteArray> Bearer(const QByteArray& token = kToken) const {
        return {"Authorization", "Bearer " + token};
    }

    QString m_a;
    std::unique_ptr<fleet::FleetHttpServer> m_server;
    QNetworkAccessManager m_network;
};

TEST_F(FleetHttpTest, WithoutTheTokenNothingIsShown) {
    for (const QString& path : {u"/"_s, u"/api/accounts"_s, u"/metrics"_s}) {
        SCOPED_TRACE(path.toStdString());
        const Answer answer = Ask("GET", path);
        EXPECT_EQ(answer.status, 401);
        EXPECT_FALSE(answer.body.contains("\"a\""));
        EXPECT_FALSE(answer.body.contains("xingye_battles_total"));
        EXPECT_FALSE(answer.body.contains(kToken));
    }
    // The page's address shows the form to give the token, and no figure.
    const Answer page = Ask("GET", u"/"_s);
    EXPECT_TRUE(page.body.contains("<form method=\"post\" action=\"/login\">"));
    EXPECT_FALSE(page.body.contains("battles"));
}

TEST_F(FleetHttpTest, TheTokenInTheAddressIsTradedForACookieAndTakenOut) {
    const Answer traded = Ask("GET", u"/?token="_s + QString::fromLatin1(kToken));
    EXPECT_EQ(traded.status, 303);
    EXPECT_EQ(traded.Header("Location"), "/");
    const QByteArray cookie = traded.Header("Set-Cookie");
    EXPECT_TRUE(cookie.startsWith("xingye_fleet=" + kToken + ";"));
    EXPECT_TRUE(cookie.contains("HttpOnly"));
    EXPECT_TRUE(cookie.contains("SameSite=Strict"));
    EXPECT_FALSE(traded.body.contains(kToken));

    const Answer accounts = Ask("GET", u"/api/accounts"_s, {Cookie()});
    ASSERT_EQ(accounts.status, 200);
    const QJsonArray list = QJsonDocument::fromJson(accounts.body).array();
    ASSERT_EQ(list.size(), 1);
    const QJsonObject a = list[0].toObject();
    EXPECT_EQ(a.value("name"_L1).toString(), u"a"_s);
    EXPECT_EQ(a.value("phase"_L1).toString(), u"logged-in"_s);
    EXPECT_EQ(a.value("battles"_L1).toInt(), 7);
    EXPECT_EQ(a.value("nickname"_L1).toString(), u"星野小勇士"_s);
    EXPECT_EQ(a.value("health"_L1).toString(), u"healthy"_s);
    EXPECT_FALSE(accounts.body.contains(kToken));
    EXPECT_EQ(accounts.Header("Cache-Control"), "no-store");
}

TEST_F(FleetHttpTest, TheLoginFormSetsTheCookieOnlyFromThePagesOwnOrigin) {
    const QByteArray form = "token=" + kToken;
    EXPECT_EQ(Ask("POST", u"/login"_s, {}, form).status, 403);
    const Answer login = Ask("POST", u"/login"_s, {{"Origin", Origin().toLatin1()}}, form);
    EXPECT_EQ(login.status, 303);
    EXPECT_TRUE(login.Header("Set-Cookie").contains("HttpOnly"));
}

TEST_F(FleetHttpTest, TheEleventhWrongTokenInAMinuteIsRefusedAndSoIsTheRightOneThen) {
    for (int i = 1; i <= fleet::RequestGate::kMaxFailures; ++i)
        EXPECT_EQ(Ask("GET", u"/metrics"_s, {Bearer(QByteArray(64, 'b'))}).status, 401) << i;
    EXPECT_EQ(Ask("GET", u"/metrics"_s, {Bearer(QByteArray(64, 'b'))}).status, 429);
    EXPECT_EQ(Ask("GET", u"/metrics"_s, {Bearer()}).status, 429);
}

TEST_F(FleetHttpTest, AChangeNeedsAPostFromThePagesOwnOrigin) {
    EXPECT_EQ(Ask("GET", u"/api/accounts/a/stop"_s, {Cookie()}).status, 405);
    EXPECT_EQ(Ask("POST", u"/api/accounts/a/stop"_s, {Cookie()}).status, 403);
    EXPECT_EQ(Ask("POST", u"/api/accounts/a/stop"_s, {Cookie(), {"Origin", "http://evil.example"}})
                  .status,
              403);
    EXPECT_FALSE(Read(m_a, u"requests.txt"_s).contains(u"stop"_s));

    EXPECT_EQ(
        Ask("POST", u"/api/accounts/a/stop"_s, {Cookie(), {"Origin", Origin().toLatin1()}}).status,
        202);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Read(m_a, u"requests.txt"_s).contains(u"stop"_s); }, 10000));
    // A script with the bearer token sends no Origin.
    EXPECT_EQ(Ask("POST", u"/api/accounts/a/plan-start"_s, {Bearer()}).status, 202);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Read(m_a, u"requests.txt"_s).contains(u"plan-start"_s); }, 10000));
}

TEST_F(FleetHttpTest, OnlyAFolderTheFleetRunsCanBeNamed) {
    for (const QString& path :
         {u"/api/accounts/b/stop"_s, u"/api/accounts/..%2Fa/stop"_s, u"/api/accounts/%2E%2E/stop"_s,
          u"/api/accounts/a%00/stop"_s, u"/api/accounts/a/delete"_s, u"/api/accounts//stop"_s}) {
        SCOPED_TRACE(path.toStdString());
        const int status = Ask("POST", path, {Bearer()}).status;
        EXPECT_TRUE(status == 404 || status == 400) << status;
    }
    QTest::qWait(200);
    EXPECT_TRUE(Read(m_a, u"requests.txt"_s).isEmpty());
}

TEST_F(FleetHttpTest, ARequestPastTheCapIsRefused) {
    const QByteArray big(fleet::FleetHttpServer::kLargestRequest + 1024, 'x');
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server->Port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write("POST /api/accounts/a/stop HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                 kToken + "\r\nContent-Length: " + QByteArray::number(big.size()) + "\r\n\r\n");
    socket.write(big);
    QByteArray answer;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            return answer.contains("\r\n\r\n") ||
                   socket.state() == QAbstractSocket::UnconnectedState;
        },
        10000));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.left(80).toStdString();
    QTest::qWait(200);
    EXPECT_FALSE(Read(m_a, u"requests.txt"_s).contains(u"stop"_s));
}

// A raw connection to the fleet's server, open until the server closes it.
bool ClosedByServer(QTcpSocket& socket, int waitMs) {
    return QTest::qWaitFor(
        [&] {
            socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        waitMs);
}

TEST_F(FleetHttpTest, AnIdleConnectionIsClosed) {
    fleet::FleetHttpServer server(m_supervisor.get(), kToken, false);
    server.SetLimits({.largestRequest = 64 * 1024, .idleMs = 300, .most = 256});
    QString why;
    ASSERT_TRUE(server.Listen(QHostAddress::LocalHost, 0, {}, {}, &why));
    QTcpSocket silent;
    silent.connectToHost(QHostAddress::LocalHost, server.Port());
    ASSERT_TRUE(silent.waitForConnected(5000));
    EXPECT_TRUE(ClosedByServer(silent, 10000));
}

TEST_F(FleetHttpTest, TheOpenConnectionsAreCappedAndAClosedOneMakesRoom) {
    fleet::FleetHttpServer server(m_supervisor.get(), kToken, false);
    server.SetLimits({.largestRequest = 64 * 1024, .idleMs = 600'000, .most = 2});
    QString why;
    ASSERT_TRUE(server.Listen(QHostAddress::LocalHost, 0, {}, {}, &why));
    const auto connect = [&](QTcpSocket& socket) {
        socket.connectToHost(QHostAddress::LocalHost, server.Port());
        ASSERT_TRUE(socket.waitForConnected(5000));
        // The server takes it on before the next one comes.
        QTest::qWait(100);
    };
    QTcpSocket first;
    QTcpSocket second;
    QTcpSocket third;
    connect(first);
    connect(second);
    connect(third);
    EXPECT_TRUE(ClosedByServer(third, 10000));
    EXPECT_EQ(first.state(), QAbstractSocket::ConnectedState);

    first.disconnectFromHost();
    second.disconnectFromHost();
    QTcpSocket later;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            later.abort();
            later.connectToHost(QHostAddress::LocalHost, server.Port());
            if (!later.waitForConnected(5000))
                return false;
            later.write("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                        kToken + "\r\n\r\n");
            QByteArray answer;
            const bool served = QTest::qWaitFor(
                [&] {
                    answer += later.readAll();
                    return answer.contains("xingye_clients") ||
                           later.state() == QAbstractSocket::UnconnectedState;
                },
                5000);
            return served && answer.startsWith("HTTP/1.1 200");
        },
        20000));
}

TEST_F(FleetHttpTest, MetricsAreInPrometheusTextFormat) {
    const Answer metrics = Ask("GET", u"/metrics"_s, {Bearer()});
    ASSERT_EQ(metrics.status, 200);
    EXPECT_TRUE(metrics.Header("Content-Type").startsWith("text/plain; version=0.0.4"));
    static const QRegularExpression kSample(
        uR"(^([a-zA-Z_:][a-zA-Z0-9_:]*)(\{([a-zA-Z_][a-zA-Z0-9_]*="(\\.|[^"\\])*",?)*\})? (\S+)$)"_s);
    QHash<QString, double> samples;
    for (const QByteArray& line : metrics.body.split('\n')) {
        if (line.isEmpty() || line.startsWith("# HELP ") || line.startsWith("# TYPE "))
            continue;
        const QRegularExpressionMatch match = kSample.match(QString::fromUtf8(line));
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        bool ok = false;
        const double value = match.captured(5).toDouble(&ok);
        ASSERT_TRUE(ok) << line.toStdString();
        samples.insert(match.captured(1) + match.captured(2), value);
    }
    EXPECT_EQ(samples.value(u"xingye_battles_total{account=\"a\"}"_s), 7);
    EXPECT_EQ(samples.value(u"xingye_phase{account=\"a\",phase=\"logged-in\"}"_s), 1);
    EXPECT_EQ(samples.value(u"xingye_phase{account=\"a\",phase=\"stopped\"}"_s, -1), 0);
    EXPECT_EQ(samples.value(u"xingye_healthy{account=\"a\"}"_s), 1);
    EXPECT_EQ(samples.value(u"xingye_clients{phase=\"logged-in\"}"_s), 1);
    EXPECT_GT(samples.value(u"process_resident_memory_bytes"_s), 0);
    EXPECT_TRUE(samples.contains(u"process_cpu_seconds_total"_s));
    EXPECT_FALSE(metrics.body.contains(kToken));
}

TEST(MetricsLabelTest, EscapesAsTheTextFormatSays) {
    EXPECT_EQ(fleet::LabelValue(u"a\"b\\c\nd 账号"_s), "a\\\"b\\\\c\\nd 账号");
}

} // namespace
