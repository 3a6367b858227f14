// The fleet's server against what a careless or hostile peer sends, over raw sockets on
// loopback: malformed requests, bodies past the cap and claims of endless ones, a client that
// sends one byte now and then, a thousand connections at once and path tricks. Each is refused
// or cut, nothing of an account's is done or shown, nothing is written outside an account's
// folder, and the fleet answers a good request afterwards.

#include "fleet_fixture.h"
#include "raw_http.h"

#include "accounts/accounts_model.h"
#include "fleet/fleet_http_server.h"

#include <QDirIterator>
#include <QTcpSocket>

#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kToken = QByteArray(64, 'd');
const QByteArray kBearer = "Authorization: Bearer " + kToken + "\r\n";

// Every file under a folder but those in the account folders, with its size.
QStringList FilesOutside(const QString& folder, const QStringList& accountFolders) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QFileInfo(it.next()).canonicalFilePath();
        bool inAccount = false;
        for (const QString& account : accountFolders)
            inAccount = inAccount || path.startsWith(account + u'/');
        if (!inAccount)
            files << path + u" "_s + QString::number(QFileInfo(path).size());
    }
    files.sort();
    return files;
}

class FleetBadInputTest : public FleetFixture {
protected:
    void SetUp() override {
        m_a = Account(u"a"_s);
        m_b = Account(u"b"_s);
        for (const QString& folder : {m_a, m_b})
            Write(folder, u"phase"_s, "logged-in");
        Supervise(QStringLiteral(XY_FAKE_CLIENT));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const accounts::AccountsModel* model = m_supervisor->Model();
                return model->rowCount() == 2 &&
                       model->Row(0).reach == accounts::AccountRow::Reach::Answered &&
                       model->Row(1).reach == accounts::AccountRow::Reach::Answered;
            },
            10000));
    }
    void TearDown() override {
        m_server.reset();
        FleetFixture::TearDown();
    }

    void Listen(const fleet::ConnectionLimits& limits) {
        m_server = std::make_unique<fleet::FleetHttpServer>(m_supervisor.get(), kToken, false);
        m_server->SetLimits(limits);
        QString why;
        ASSERT_TRUE(m_server->Listen(QHostAddress::LocalHost, 0, {}, {}, &why))
            << why.toStdString();
    }
    quint16 Port() const { return m_server->Port(); }

    // The fleet still answers a good request.
    bool AnswersOn() {
        return Exchange(Port(),
                        "GET /api/accounts HTTP/1.1\r\nHost: 127.0.0.1\r\n" + kBearer + "\r\n")
            .startsWith("HTTP/1.1 200");
    }
    bool NoAccountWasAsked() {
        return Read(m_a, u"requests.txt"_s).isEmpty() && Read(m_b, u"requests.txt"_s).isEmpty();
    }

    QString m_a;
    QString m_b;
    std::unique_ptr<fleet::FleetHttpServer> m_server;
};

constexpr fleet::ConnectionLimits kQuick{
    .largestRequest = 64 * 1024, .idleMs = 400, .requestMs = 1000, .most = 256};

struct BadRequest {
    const char* what;
    QByteArray bytes;
};

TEST_F(FleetBadInputTest, MalformedRequestsAreRefusedAndTheFleetAnswersOn) {
    Listen(kQuick);
    const std::vector<BadRequest> cases = {
        {"not HTTP", "GARBAGE\r\n\r\n"},
        {"a method alone", "GET\r\n\r\n"},
        {"an unknown version", "GET /api/accounts HTTP/9.9\r\nHost: x\r\n\r\n"},
        {"binary bytes", QByteArray("\xff\xfe\x00\x01\x02\r\n\r\n", 8)},
        {"a NUL in the request line",
         QByteArray("GET /api/\0accounts HTTP/1.1\r\nHost: x\r\n\r\n", 41)},
        {"a header without a colon", "GET /api/accounts HTTP/1.1\r\nHost x\r\nNo colon\r\n\r\n"},
        {"a negative length", "POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\nab"},
        {"a length that is no number",
         "POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: many\r\n\r\nab"},
        {"two lengths that differ",
         "POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 9\r\n\r\nab"},
        {"a broken chunk", "POST /login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
                           "zz\r\nabc\r\n0\r\n\r\n"},
        {"empty lines only", "\r\n\r\n\r\n\r\n"},
        {"a long header line", "GET /api/accounts HTTP/1.1\r\nHost: x\r\nX-Long: " +
                                   QByteArray(60 * 1024, 'y') + "\r\n\r\n"},
        {"many headers", "GET /api/accounts HTTP/1.1\r\nHost: x\r\n" +
                             QByteArray("X: 1\r\n").repeated(5000) + "\r\n"},
        {"a token that is almost right",
         "GET /api/accounts HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + kToken.chopped(1) +
             "\r\n\r\n"},
        {"a token in a header's value of another name",
         "GET /api/accounts HTTP/1.1\r\nHost: x\r\nX-Authorization: Bearer " + kToken + "\r\n\r\n"},
    };
    for (const BadRequest& bad : cases) {
        SCOPED_TRACE(bad.what);
        const QByteArray answer = Exchange(Port(), bad.bytes);
        // Closed, or answered with a refusal; never a figure.
        EXPECT_TRUE(answer.isEmpty() || answer.startsWith("HTTP/1.1 4"))
            << answer.left(60).toStdString();
        EXPECT_FALSE(answer.contains("\"name\""));
        EXPECT_TRUE(AnswersOn());
    }
    EXPECT_TRUE(NoAccountWasAsked());
}

TEST_F(FleetBadInputTest, BodiesPastTheCapAndClaimsOfEndlessOnesAreCut) {
    Listen(kQuick);
    // A body that is sent: refused once it passes the cap.
    const QByteArray sent =
        Exchange(Port(), "POST /api/accounts/a/stop HTTP/1.1\r\nHost: x\r\n" + kBearer +
                             "Content-Length: 1048576\r\n\r\n" + QByteArray(1048576, 'x'));
    EXPECT_TRUE(sent.startsWith("HTTP/1.1 413")) << sent.left(60).toStdString();
    // Chunks without end: the same.
    QByteArray chunks = "POST /api/accounts/a/stop HTTP/1.1\r\nHost: x\r\n" + kBearer +
                        "Transfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 100; ++i)
        chunks += "400\r\n" + QByteArray(1024, 'z') + "\r\n";
    EXPECT_TRUE(Exchange(Port(), chunks).startsWith("HTTP/1.1 413"));
    // A length claimed and never sent: the connection is cut, no answer is waited for.
    const QByteArray claimed =
        Exchange(Port(), "POST /api/accounts/a/stop HTTP/1.1\r\nHost: x\r\n" + kBearer +
                             "Content-Length: 100000000000\r\n\r\nabc");
    EXPECT_FALSE(claimed.startsWith("HTTP/1.1 2")) << claimed.left(60).toStdString();
    EXPECT_TRUE(AnswersOn());
    QTest::qWait(200);
    EXPECT_TRUE(NoAccountWasAsked());
}

TEST_F(FleetBadInputTest, AClientSendingAByteNowAndThenIsCutThoughItIsNeverSilent) {
    // One byte every 150 ms keeps the 400 ms idle rule from ever cutting it; the request must
    // still come whole within a second.
    Listen(kQuick);
    const QByteArray request =
        "GET /api/accounts HTTP/1.1\r\nHost: 127.0.0.1\r\n" + kBearer + "\r\n";
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, Port());
    ASSERT_TRUE(slow.waitForConnected(5000));
    QByteArray answer;
    qsizetype sent = 0;
    while (sent < request.size() && slow.state() == QAbstractSocket::ConnectedState) {
        slow.write(request.mid(sent++, 1));
        // Meanwhile everyone else is served.
        if (sent % 10 == 0) {
            EXPECT_TRUE(AnswersOn());
        }
        QTest::qWait(150);
        answer += slow.readAll();
    }
    answer += slow.readAll();
    EXPECT_LT(sent, request.size()) << "the slow client sent its whole request";
    EXPECT_FALSE(answer.contains("\"name\""));
    EXPECT_TRUE(AnswersOn());
}

TEST_F(FleetBadInputTest, AThousandConnectionsAtOnceLeaveTheFleetAnswering) {
    Listen({.largestRequest = 64 * 1024, .idleMs = 2000, .requestMs = 2000, .most = 256});
    std::vector<std::unique_ptr<QTcpSocket>> crowd;
    for (int i = 0; i < 1000; ++i) {
        crowd.push_back(std::make_unique<QTcpSocket>());
        crowd.back()->connectToHost(QHostAddress::LocalHost, Port());
    }
    // Half of them start a request and never end it.
    for (std::size_t i = 0; i < crowd.size(); i += 2)
        crowd[i]->write("GET /api/accounts HTTP/1.1\r\n");
    // Past the cap a newcomer is closed at once; the rest are cut by the idle rule.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& socket : crowd) {
                if (socket->state() != QAbstractSocket::UnconnectedState)
                    return false;
            }
            return true;
        },
        30000))
        << [&] {
               std::map<int, int> states;
               for (const auto& socket : crowd)
                   ++states[socket->state()];
               std::string text;
               for (const auto& [state, count] : states)
                   text += std::to_string(state) + ":" + std::to_string(count) + " ";
               return text;
           }();
    EXPECT_TRUE(QTest::qWaitFor([&] { return AnswersOn(); }, 10000));
    EXPECT_TRUE(NoAccountWasAsked());
}

TEST_F(FleetBadInputTest, PathTricksNameNoAccountAndWriteNothingOutsideOne) {
    Listen(kQuick);
    const QStringList before = FilesOutside(m_dir.path(), {m_a, m_b});
    const std::vector<QByteArray> paths = {
        "/api/accounts/../x",
        "/api/accounts/../accounts/a/stop",
        "/api/accounts/a/../b/stop",
        "/api/accounts/..%2F..%2Fx/stop",
        "/api/accounts/a%2Fstop",
        "/api/accounts/a%2F..%2Fb/start",
        "/api/accounts/%2e%2e/stop",
        "/api/accounts/.%2E/stop",
        "/api%2Faccounts/a/stop",
        "/api/accounts/a%00/stop",
        "/api/accounts/a/stop%00",
        QByteArray("/api/accounts/a\0/stop", 21),
        "//api//accounts//a//stop",
        "/api/accounts/./a/stop",
        "/api/accounts/a/stop/",
        "/api/accounts/%61/stop%20",
        "/api/accounts/A/stop",
        "/api/accounts/a%5C..%5Cb/stop",
        "/api/accounts/" + QByteArray(2000, 'a') + "/stop",
    };
    for (const QByteArray& path : paths) {
        for (const QByteArray& method : {"GET"_ba, "POST"_ba}) {
            SCOPED_TRACE((method + ' ' + path.left(80)).toStdString());
            const QByteArray answer =
                Exchange(Port(), method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                     kBearer + "Content-Length: 0\r\n\r\n");
            EXPECT_TRUE(answer.isEmpty() || answer.startsWith("HTTP/1.1 4"))
                << answer.left(60).toStdString();
        }
    }
    QTest::qWait(300);
    EXPECT_TRUE(NoAccountWasAsked()) << Read(m_a, u"requests.txt"_s).toStdString() << "/"
                                     << Read(m_b, u"requests.txt"_s).toStdString();
    EXPECT_EQ(FilesOutside(m_dir.path(), {m_a, m_b}), before);
    EXPECT_TRUE(AnswersOn());
}

} // namespace
