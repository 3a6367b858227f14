/*
 * Writes packets through PacketSender into a real loopback connection and compares the bytes that
 * come out at the other end. SetUp() connects the sockets before the sender gets its connection,
 * and Received() runs the event loop until enough bytes have arrived. The tests cover the session
 * prefix, sends from several threads at once, and a connection that is closed or was never set.
 */
#include "net/packet_sender.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace xy;

namespace {

// A loopback server that records every byte the client writes.
class Loopback : public testing::Test {
protected:
    // The waits have to be asserted in this order: without an accepted connection peer would stay
    // null, and Received() reads from it.
    void SetUp() override {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        ASSERT_TRUE(client.waitForConnected(5000));
        ASSERT_TRUE(server.waitForNewConnection(5000));
        peer = server.nextPendingConnection();
        sender.SetConnection(&client);
    }

    QByteArray Received(qsizetype atLeast) {
        (void)QTest::qWaitFor(
            [&] {
                // Collects over the whole test, so atLeast counts from the start and not from the
                // last call. After 5 seconds the caller gets what there is, and the comparison
                // shows the gap.
                received += peer->readAll();
                return received.size() >= atLeast;
            },
            5000);
        return received;
    }

    QTcpServer server;
    QTcpSocket client;
    QTcpSocket* peer = nullptr;
    QByteArray received;
    SessionValues session;
    // Built from the session above it, and destroyed before the client socket whose pointer it
    // holds.
    PacketSender sender{session};
};

TEST_F(Loopback, SendPacketInsertsTheSessionPrefix) {
    session.Replace({.loginKey = {},
                     .accountNumber = "123456",
                     .sessionPrefix = "0001E240",
                     .awardQueryTail = {}});
    sender.SendPacket("9527000000030033", "0000000000000000");
    // The 8 digits of the prefix go between the two texts: 16 + 8 + 16 digits are 20 bytes.
    // Without a login the next test gets 16.
    EXPECT_EQ(Received(20), QByteArray::fromHex("95270000000300330001E2400000000000000000"));
}

TEST_F(Loopback, WithoutALoginHeaderAndBodyGoBackToBack) {
    sender.SendPacket("9527000000030033", "0000000000000000");
    EXPECT_EQ(Received(16), QByteArray::fromHex("95270000000300330000000000000000"));
}

TEST_F(Loopback, PacketsFromManyThreadsNeverInterleave) {
    // Each worker sends packets made of its own byte; on the wire every 64-byte packet must be
    // one byte value throughout.
    constexpr int kThreads = 4;
    constexpr int kPackets = 50;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([this, t] {
            // The digit repeats, so the packets are 64 bytes of 11, 22, 33 or 44, and FF from the
            // main thread. '1' + t is a decimal digit for up to 9 threads.
            const std::string packet(128, static_cast<char>('1' + t));
            for (int i = 0; i < kPackets; ++i)
                sender.SendPacketText(packet);
        });
    const std::string own(128, 'F');
    for (int i = 0; i < kPackets; ++i)
        sender.SendPacketText(own);
    for (auto& w : workers)
        w.join();
    const QByteArray all = Received(64 * kPackets * (kThreads + 1));
    // 64 bytes × 50 packets × 5 senders are 16000 bytes: nothing lost, nothing doubled.
    ASSERT_EQ(all.size(), 64 * kPackets * (kThreads + 1));
    for (qsizetype p = 0; p < all.size(); p += 64)
        EXPECT_EQ(all.mid(p, 64), QByteArray(64, all[p])) << "packet at " << p;
}

TEST_F(Loopback, PacketsWhileClosedDisappearSilently) {
    client.abort();
    sender.SendPacketText("9527");
    // The same send from a foreign thread; the event loop then runs so that work passed to this
    // thread is done before the check.
    std::thread([this] { sender.SendPacketText("9527"); }).join();
    QCoreApplication::processEvents();
    QTest::qWait(20);
    EXPECT_TRUE(peer->readAll().isEmpty());
}

TEST(PacketSender, WithoutAConnectionNothingHappens) {
    SessionValues session;
    PacketSender sender(session);
    sender.SendPacket("9527000000030033", "0000000000000000");
    QCoreApplication::processEvents();
    // Getting here without a crash is the whole test.
    SUCCEED();
}

} // namespace
