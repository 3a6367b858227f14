// Signing in from the page, through the fleet's server with stand-in pieces: what the machine
// can do, the display opened only with the token, from the page's own Origin, for an account the
// fleet runs that needs a sign-in, once per account; the page and its viewer's files; the VNC
// bytes over the fleet's own WebSocket, refused without the token, from another Origin or for an
// account without a display, and kept open past the idle limit of plain requests; the sign-in
// kept into the account's folder.

#include "fleet_fixture.h"
#include "sign_in_display_fixture.h"

#include "accounts/accounts_model.h"
#include "control/control_client.h"
#include "fleet/fleet_http_server.h"
#include "fleet/sign_in_display_routes.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebSocket>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

const QByteArray kToken = QByteArray(64, 'b');

struct Reply {
    int status = 0;
    QByteArray body;
    QByteArray type;
};

class SignInDisplayHttpTest : public FleetFixture {
protected:
    void SetUp() override {
        if (!fleet::ViewerBuiltIn())
            GTEST_SKIP() << "skipped: noVNC was not found when the fleet was built";
        m_a = Account(u"a"_s);
        Write(m_a, u"phase"_s, "sign-in-needed");
        Write(m_a, u"config.ini"_s, "");
        m_b = Account(u"b"_s);
        Write(m_b, u"phase"_s, "logged-in");
        Supervise(QStringLiteral(XY_FAKE_CLIENT));
        m_server = std::make_unique<fleet::FleetHttpServer>(m_supervisor.get(), kToken, false);
        // Plain requests are closed after a short pause; a WebSocket is not.
        m_server->SetLimits(
            {.largestRequest = 64 * 1024, .idleMs = 400, .requestMs = 400, .most = 256});
        m_server->SignIn()->Displays()->SetSetup(m_standIns.Setup());
        QString why;
        ASSERT_TRUE(m_server->Listen(QHostAddress::LocalHost, 0, {}, {}, &why));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto* model = m_supervisor->Model();
                return model->Row(0).reach == accounts::AccountRow::Reach::Answered &&
                       model->Row(1).reach == accounts::AccountRow::Reach::Answered;
            },
            10000));
        m_network.setCookieJar(nullptr);
    }
    void TearDown() override {
        m_server.reset();
        FleetFixture::TearDown();
    }

    QString Origin() const { return u"http://127.0.0.1:%1"_s.arg(m_server->Port()); }

    Reply Ask(const QByteArray& method, const QString& path, bool withToken = true,
              const QByteArray& origin = {}) {
        QNetworkRequest request(QUrl(Origin() + path));
        if (withToken)
            request.setRawHeader("Cookie", "xingye_fleet=" + kToken);
        request.setRawHeader("Origin", origin.isEmpty() ? Origin().toUtf8() : origin);
        QNetworkReply* reply =
            method == "POST" ? m_network.post(request, QByteArray()) : m_network.get(request);
        EXPECT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000));
        Reply answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                     reply->readAll(), reply->rawHeader("Content-Type")};
        reply->deleteLater();
        return answer;
    }

    // A WebSocket to the account's display as a browser opens it; connected or not.
    std::unique_ptr<QWebSocket> OpenViewer(const QString& name, bool withToken = true,
                                           const QString& origin = {}) {
        auto socket = std::make_unique<QWebSocket>(origin.isEmpty() ? Origin() : origin);
        QNetworkRequest request(
            QUrl(u"ws://127.0.0.1:%1/ws/vnc/%2"_s.arg(m_server->Port()).arg(name)));
        if (withToken)
            request.setRawHeader("Cookie", "xingye_fleet=" + kToken);
        auto done = std::make_shared<bool>(false);
        QObject::connect(socket.get(), &QWebSocket::connected, [done] { *done = true; });
        QObject::connect(socket.get(), &QWebSocket::disconnected, [done] { *done = true; });
        socket->open(request);
        EXPECT_TRUE(QTest::qWaitFor([done] { return *done; }, 10000));
        return socket;
    }

    SignInStandIns m_standIns;
    QString m_a;
    QString m_b;
    std::unique_ptr<fleet::FleetHttpServer> m_server;
    QNetworkAccessManager m_network;
};

TEST_F(SignInDisplayHttpTest, TheCapabilityIsToldBehindTheToken) {
    EXPECT_EQ(Ask("GET", u"/api/capabilities"_s, false).status, 401);
    const Reply told = Ask("GET", u"/api/capabilities"_s);
    ASSERT_EQ(told.status, 200);
    EXPECT_TRUE(QJsonDocument::fromJson(told.body).object().value("sign_in_display"_L1).toBool());
}

TEST_F(SignInDisplayHttpTest, ADisplayOpensOnlyForAnAccountThatNeedsASignInAndOnlyOnce) {
    const QString a = u"/api/accounts/a/sign-in-display"_s;
    EXPECT_EQ(Ask("POST", a, false).status, 401);
    EXPECT_EQ(Ask("POST", a, true, "http://elsewhere.example").status, 403);
    EXPECT_EQ(Ask("POST", u"/api/accounts/zz/sign-in-display"_s).status, 404);
    EXPECT_EQ(Ask("POST", u"/api/accounts/..%2Fa/sign-in-display"_s).status, 404);
    EXPECT_EQ(Ask("POST", u"/api/accounts/b/sign-in-display"_s).status, 409);
    EXPECT_FALSE(m_standIns.Alive(u"Xvfb"_s));

    const Reply opened = Ask("POST", a);
    ASSERT_EQ(opened.status, 202) << opened.body.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(opened.body).object().value("page"_L1).toString(),
              u"/sign-in/a"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_standIns.Alive(u"xingye"_s); }, 10000));
    const QString firstX = m_standIns.Arguments(u"Xvfb"_s);
    EXPECT_EQ(Ask("POST", a).status, 200);
    EXPECT_EQ(m_standIns.Arguments(u"Xvfb"_s), firstX);
    EXPECT_TRUE(QJsonDocument::fromJson(Ask("GET", a).body).object().value("open"_L1).toBool());

    // Kept: into the account's folder, where its waiting client takes it; the display ends.
    Write(m_a, u"go"_s, "");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QJsonDocument::fromJson(Ask("GET", a).body).object().value("outcome"_L1) ==
                   u"kept"_s;
        },
        10000));
    EXPECT_EQ(Read(m_a, u"sign-in.cookies"_s).toUtf8(), kKeptLines);
    EXPECT_FALSE(m_standIns.Alive(u"Xvfb"_s));
}

TEST_F(SignInDisplayHttpTest, ThePageAndItsViewerAreServedFromTheFleetItself) {
    EXPECT_EQ(Ask("GET", u"/sign-in/a"_s, false).status, 401);
    EXPECT_EQ(Ask("GET", u"/sign-in/zz"_s).status, 404);
    const Reply page = Ask("GET", u"/sign-in/a"_s);
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("data-account=\"a\""));
    EXPECT_TRUE(page.body.contains("<script type=\"module\" src=\"/sign-in-page.js\">"));
    EXPECT_TRUE(page.body.contains("noVNC"));
    const Reply script = Ask("GET", u"/sign-in-page.js"_s);
    EXPECT_EQ(script.status, 200);
    EXPECT_TRUE(script.body.contains("/novnc/core/rfb.js"));
    const Reply viewer = Ask("GET", u"/novnc/core/rfb.js"_s);
    EXPECT_EQ(viewer.status, 200);
    EXPECT_TRUE(viewer.type.startsWith("text/javascript"));
    EXPECT_TRUE(Ask("GET", u"/novnc/copyright"_s).body.contains("MPL-2.0"));
    EXPECT_EQ(Ask("GET", u"/novnc/../fleet_pages.cpp"_s).status, 404);
}

TEST_F(SignInDisplayHttpTest, TheVncBytesGoOverTheFleetsOwnWebSocketOnlyWithTheTokenAndOrigin) {
    // No display yet: nothing to carry.
    EXPECT_NE(OpenViewer(u"a"_s)->state(), QAbstractSocket::ConnectedState);
    ASSERT_EQ(Ask("POST", u"/api/accounts/a/sign-in-display"_s).status, 202);

    EXPECT_NE(OpenViewer(u"a"_s, false)->state(), QAbstractSocket::ConnectedState);
    EXPECT_NE(OpenViewer(u"a"_s, true, u"http://elsewhere.example"_s)->state(),
              QAbstractSocket::ConnectedState);
    EXPECT_NE(OpenViewer(u"zz"_s)->state(), QAbstractSocket::ConnectedState);
    EXPECT_NE(OpenViewer(u"b"_s)->state(), QAbstractSocket::ConnectedState);

    std::unique_ptr<QWebSocket> viewer = OpenViewer(u"a"_s);
    ASSERT_EQ(viewer->state(), QAbstractSocket::ConnectedState);
    QByteArray got;
    QObject::connect(viewer.get(), &QWebSocket::binaryMessageReceived,
                     [&got](const QByteArray& bytes) { got += bytes; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return got == "RFB 003.008\n"; }, 15000)) << got.data();
    // Longer than a plain request may rest, and still carried (the stand-in sends it back).
    QTest::qWait(1000);
    viewer->sendBinaryMessage("RFB 003.008\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return got == "RFB 003.008\nRFB 003.008\n"; }, 10000));

    // The display's end closes its viewers.
    m_server->SignIn()->Displays()->EndAll();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return viewer->state() == QAbstractSocket::UnconnectedState; }, 10000));
}

} // namespace

namespace {

// A connection that became a WebSocket gives its place among the open ones back when it ends
// (its handlers are taken away when it becomes one).
TEST_F(SignInDisplayHttpTest, AnEndedWebSocketGivesItsPlaceBack) {
    m_server = std::make_unique<fleet::FleetHttpServer>(m_supervisor.get(), kToken, false);
    m_server->SetLimits({.largestRequest = 64 * 1024, .idleMs = 600'000, .most = 3});
    m_server->SignIn()->Displays()->SetSetup(m_standIns.Setup());
    QString why;
    ASSERT_TRUE(m_server->Listen(QHostAddress::LocalHost, 0, {}, {}, &why));
    ASSERT_EQ(Ask("POST", u"/api/accounts/a/sign-in-display"_s).status, 202);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        std::unique_ptr<QWebSocket> viewer = OpenViewer(u"a"_s);
        ASSERT_EQ(viewer->state(), QAbstractSocket::ConnectedState);
        viewer->close();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return viewer->state() == QAbstractSocket::UnconnectedState; }, 10000));
        // The fleet's side has let it go too.
        QTest::qWait(50);
    }
    EXPECT_EQ(Ask("GET", u"/api/capabilities"_s).status, 200);
}

} // namespace
