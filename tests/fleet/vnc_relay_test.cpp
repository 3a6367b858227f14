// The relay between a browser's WebSocket and a stand-in VNC server on a unix socket: the
// server's greeting reaches the browser, the browser's bytes reach the server, a large burst
// arrives whole and in order, a server that comes up late is still reached, and either side's
// end ends the other.

#include "fleet/vnc_relay.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

#include <gtest/gtest.h>

#include <memory>

using namespace xy::fleet;
using namespace Qt::StringLiterals;

namespace {

// Runs a VncRelay between real sockets on the local machine, all within the test's own event loop.
// A connection from m_browser to m_webSockets makes the fixture build a relay aimed at the
// Socket() path, where m_vnc answers once ListenAsVnc has run. What crosses the relay piles up in
// m_fromVnc and m_fromBrowser, and the tests wait on these or on connection states. Either
// listening order works, since the relay may start before the VNC side exists.
class VncRelayTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_webSockets.listen(QHostAddress::LocalHost));
        QObject::connect(&m_webSockets, &QWebSocketServer::newConnection, [this] {
            auto relay = std::make_unique<VncRelay>(
                std::unique_ptr<QWebSocket>(m_webSockets.nextPendingConnection()), Socket());
            relay->SetAttempts(50, 50);
            // Connected before Start so that an early end is counted too; the closing tests expect
            // exactly one.
            QObject::connect(relay.get(), &VncRelay::ended, [this] { ++m_ended; });
            relay->Start();
            m_relay = std::move(relay);
        });
        QObject::connect(&m_browser, &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray& bytes) { m_fromVnc += bytes; });
    }

    // Nothing exists at this path until ListenAsVnc runs.
    QString Socket() const { return m_dir.filePath(u"vnc"_s); }
    void ListenAsVnc() {
        ASSERT_TRUE(m_vnc.listen(Socket()));
        QObject::connect(&m_vnc, &QLocalServer::newConnection, [this] {
            m_peer = m_vnc.nextPendingConnection();
            QObject::connect(m_peer, &QLocalSocket::readyRead,
                             [this] { m_fromBrowser += m_peer->readAll(); });
            m_peer->write("RFB 003.008\n");
        });
    }
    void OpenBrowser() {
        m_browser.open(QUrl(u"ws://127.0.0.1:%1/ws/vnc/a"_s.arg(m_webSockets.serverPort())));
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return m_browser.state() == QAbstractSocket::ConnectedState; }, 10000));
    }

    // Declared first, so destroyed last: the folder outlives the server whose socket lies in it.
    QTemporaryDir m_dir;
    QWebSocketServer m_webSockets{u"test"_s, QWebSocketServer::NonSecureMode};
    QLocalServer m_vnc;
    // Owned by m_vnc; null until the relay has connected, so tests wait for it or for the greeting
    // before using it.
    QLocalSocket* m_peer = nullptr;
    std::unique_ptr<VncRelay> m_relay;
    QWebSocket m_browser;
    QByteArray m_fromVnc;
    QByteArray m_fromBrowser;
    int m_ended = 0;
};

TEST_F(VncRelayTest, BytesGoBothWaysAndABurstArrivesWholeAndInOrder) {
    ListenAsVnc();
    OpenBrowser();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_fromVnc == "RFB 003.008\n"; }, 10000));
    m_browser.sendBinaryMessage("RFB 003.008\n");
    m_browser.sendBinaryMessage(QByteArray("\x01", 1));
    // 12 bytes of greeting plus 1: the two messages are compared as one stream, without their
    // boundaries.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_fromBrowser.size() == 13; }, 10000));
    EXPECT_EQ(m_fromBrowser, QByteArray("RFB 003.008\n\x01", 13));

    // More than the relay lets wait for the browser at once.
    QByteArray burst(3 * VncRelay::kMostUnsent, '\0');
    // i * 7 alone repeats every 256 bytes; i / 4096 shifts each 4096-byte block by one (byte 0 is
    // 0, byte 4096 is 1), so a lost or swapped block shows.
    for (qsizetype i = 0; i < burst.size(); ++i)
        burst[i] = static_cast<char>(i * 7 + i / 4096);
    // Drops the greeting so that only the burst is compared.
    m_fromVnc.clear();
    m_peer->write(burst);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_fromVnc.size() >= burst.size(); }, 30000));
    // Not EXPECT_EQ, which would print both large arrays on failure.
    EXPECT_TRUE(m_fromVnc == burst);
}

TEST_F(VncRelayTest, AVncServerThatComesUpLateIsStillReached) {
    OpenBrowser();
    // Lets the relay run against a missing socket first.
    QTest::qWait(200);
    ListenAsVnc();
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_fromVnc == "RFB 003.008\n"; }, 10000));
}

TEST_F(VncRelayTest, TheBrowsersEndEndsTheVncConnection) {
    ListenAsVnc();
    OpenBrowser();
    // A connected browser does not yet mean that the relay has reached the VNC side.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_peer != nullptr; }, 10000));
    QSignalSpy gone(m_peer, &QLocalSocket::disconnected);
    m_browser.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.size() == 1; }, 10000));
    EXPECT_EQ(m_ended, 1);
}

TEST_F(VncRelayTest, TheVncServersEndClosesTheBrowser) {
    ListenAsVnc();
    OpenBrowser();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_peer != nullptr; }, 10000));
    m_peer->disconnectFromServer();
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return m_browser.state() == QAbstractSocket::UnconnectedState; }, 10000));
    EXPECT_EQ(m_ended, 1);
}

} // namespace

namespace {

// Only what the player does keeps a display open: the viewer's own requests for a new picture
// (again and again while a cursor blinks) do not.
TEST_F(VncRelayTest, OnlyThePlayersKeysAndPointerCountAsUse) {
    ListenAsVnc();
    OpenBrowser();
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_fromVnc == "RFB 003.008\n"; }, 10000));
    QSignalSpy used(m_relay.get(), &VncRelay::used);
    const QByteArray update("\x03\x01\x00\x00\x00\x00\x03\x20\x02\x58", 10);
    m_browser.sendBinaryMessage(update);
    // Two requests in one message, so 10 + 20 = 30 bytes arrive and none may count as use.
    m_browser.sendBinaryMessage(update + update);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_fromBrowser.size() == 30; }, 10000));
    EXPECT_EQ(used.size(), 0);
    m_browser.sendBinaryMessage(QByteArray("\x04\x01\x00\x00\x00\x00\x00\x61", 8));
    m_browser.sendBinaryMessage(QByteArray("\x05\x00\x00\x10\x00\x20", 6));
    // 30 + 8 + 6 = 44 bytes; the key and the pointer message each count once.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_fromBrowser.size() == 44; }, 10000));
    EXPECT_EQ(used.size(), 2);
}

} // namespace
