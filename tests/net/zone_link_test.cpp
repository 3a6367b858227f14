// The zone link: packets from any thread reach the wire whole and in each thread's order, without
// the window thread; what arrives is cut into packets on the network thread; a loss is told once,
// and the link's end waits for neither side.

#include "net/packet_codec.h"
#include "net/packet_sender.h"
#include "net/session_values.h"
#include "net/zone_link.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace xy;
using namespace std::chrono_literals;

namespace {

// A peer on loopback, served by the test's (window) thread.
class ZoneLinkTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection())
                peers.push_back(socket);
        });
    }

    bool Connect() {
        QSignalSpy finished(&link, &ZoneLink::connectFinished);
        const std::size_t before = peers.size();
        link.ConnectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
        return finished.wait(5000) && finished.at(0).at(0).toBool() &&
               QTest::qWaitFor([&] { return peers.size() > before; }, 5000);
    }

    QByteArray Received(qsizetype atLeast) {
        (void)QTest::qWaitFor(
            [&] {
                received += peers.back()->readAll();
                return received.size() >= atLeast;
            },
            10000);
        return received;
    }

    // A frame with the given payload, as packet text.
    static Text Frame(const Text& payloadHex) {
        char length[17];
        std::snprintf(length, sizeof length, "%08zX", payloadHex.size() / 2);
        return ConcatTexts("9527000000010002", "00000000", "00000000", length, payloadHex);
    }
    static QByteArray Bytes(const Text& text) {
        const xy::Bytes bytes = HexToBytes(text);
        return {bytes.data(), static_cast<qsizetype>(bytes.size())};
    }

    QTcpServer server;
    std::vector<QTcpSocket*> peers;
    QByteArray received;
    ZoneLink link;
};

// Each of kThreads threads (the window thread and two workers) sends `packets` packets of `size`
// bytes: its thread's number, its sequence number in that thread, and the thread's number again
// to the end. Then everything that arrived is checked: every packet whole, each thread's in order.
void SendFromThreeThreads(ZoneLink& link, int packets, int size) {
    const auto send = [&](int thread) {
        for (int i = 0; i < packets; ++i) {
            QByteArray packet(size, static_cast<char>(thread));
            packet[1] = static_cast<char>(i >> 8);
            packet[2] = static_cast<char>(i & 0xFF);
            link.Write(packet);
        }
    };
    std::thread first(send, 1);
    std::thread second(send, 2);
    send(0);
    first.join();
    second.join();
}

void ExpectWholeAndInEachThreadsOrder(const QByteArray& all, int packets, int size) {
    constexpr int kThreads = 3;
    ASSERT_EQ(all.size(), static_cast<qsizetype>(size) * packets * kThreads);
    std::vector<int> next(kThreads, 0);
    for (qsizetype at = 0; at < all.size(); at += size) {
        const QByteArray packet = all.mid(at, size);
        const int thread = packet[0];
        ASSERT_GE(thread, 0);
        ASSERT_LT(thread, kThreads);
        ASSERT_EQ(packet.mid(3), QByteArray(size - 3, static_cast<char>(thread)))
            << "torn at " << at;
        const int sequence =
            (static_cast<unsigned char>(packet[1]) << 8) | static_cast<unsigned char>(packet[2]);
        ASSERT_EQ(sequence, next[thread]) << "thread " << thread;
        next[thread] = sequence + 1;
    }
}

TEST_F(ZoneLinkTest, PacketsOfThreeThreadsArriveWholeAndInEachThreadsOrder) {
    ASSERT_TRUE(Connect());
    SendFromThreeThreads(link, 400, 32);
    ExpectWholeAndInEachThreadsOrder(Received(32 * 400 * 3), 400, 32);
}

TEST_F(ZoneLinkTest, PacketsStayWholeAndInOrderWhenTheKernelHasNoRoomForThem) {
    ASSERT_TRUE(Connect());
    // 12 MiB while the peer reads nothing: far more than loopback buffers hold, so packets are
    // cut where the kernel's room ends and the rest, and all behind it, waits on the socket.
    constexpr int kPackets = 4000;
    constexpr int kSize = 1024;
    SendFromThreeThreads(link, kPackets, kSize);
    ExpectWholeAndInEachThreadsOrder(Received(kSize * kPackets * 3), kPackets, kSize);

    // Once it has all gone, the next packet goes out as before.
    received.clear();
    link.Write(QByteArray("next"));
    EXPECT_EQ(Received(4), QByteArray("next"));
}

TEST_F(ZoneLinkTest, AWorkersPacketLeavesWhileTheWindowThreadIsBusy) {
    ASSERT_TRUE(Connect());
    std::thread worker([this] {
        std::this_thread::sleep_for(20ms);
        link.Write(QByteArray("battle"));
    });
    // The window thread does nothing for 300 ms; the packet is on the wire before that ends.
    const auto busyUntil = std::chrono::steady_clock::now() + 300ms;
    bool arrivedWhileBusy = false;
    while (std::chrono::steady_clock::now() < busyUntil) {
        peers.back()->waitForReadyRead(10); // reads the peer's socket only, no events
        if (peers.back()->bytesAvailable() >= 6)
            arrivedWhileBusy = true;
    }
    worker.join();
    EXPECT_TRUE(arrivedWhileBusy);
    EXPECT_EQ(Received(6), QByteArray("battle"));
}

TEST_F(ZoneLinkTest, PacketsSentWhileNoConnectionIsOpenAreDropped) {
    link.Write(QByteArray("before"));
    ASSERT_TRUE(Connect());
    link.Write(QByteArray("during"));
    EXPECT_EQ(Received(6), QByteArray("during"));
    link.Abort();
    link.Write(QByteArray("after"));
    QTest::qWait(100);
    received += peers.back()->readAll();
    EXPECT_EQ(received, QByteArray("during"));
}

TEST_F(ZoneLinkTest, ALossIsToldOnceAndADropOrANewConnectionIsNone) {
    QSignalSpy lost(&link, &ZoneLink::lost);
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(Connect()); // replaces the first
    link.Abort();
    QTest::qWait(100);
    EXPECT_EQ(lost.count(), 0);

    ASSERT_TRUE(Connect());
    peers.back()->disconnectFromHost();
    ASSERT_TRUE(lost.wait(5000));
    QTest::qWait(100);
    EXPECT_EQ(lost.count(), 1);
    EXPECT_FALSE(link.IsConnected());
}

TEST_F(ZoneLinkTest, ARefusedConnectionAnswersNo) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const auto port = closed.serverPort();
    closed.close();
    QSignalSpy finished(&link, &ZoneLink::connectFinished);
    QSignalSpy lost(&link, &ZoneLink::lost);
    link.ConnectToHost(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(lost.count(), 0);
}

TEST_F(ZoneLinkTest, SendingWhileTheConnectionClosesLosesNothingElse) {
    ASSERT_TRUE(Connect());
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        while (!stop.load())
            link.Write(QByteArray(64, 'x'));
    });
    QSignalSpy lost(&link, &ZoneLink::lost);
    peers.back()->abort();
    ASSERT_TRUE(lost.wait(5000));
    // A new connection while the worker still sends: the worker's packets go to it.
    ASSERT_TRUE(Connect());
    const QByteArray bytes = Received(64 * 10);
    stop.store(true);
    worker.join();
    EXPECT_GE(bytes.size(), 64 * 10);
    EXPECT_EQ(bytes.count('x'), bytes.size());
}

TEST(ZoneLinkEnd, EndsAtOnceWithAStalledPeerAndAWorkerSending) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    auto link = std::make_unique<ZoneLink>();
    QSignalSpy finished(link.get(), &ZoneLink::connectFinished);
    link->ConnectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
    ASSERT_TRUE(finished.wait(5000));
    ASSERT_TRUE(server.hasPendingConnections() || server.waitForNewConnection(5000));
    QTcpSocket* peer = server.nextPendingConnection(); // never reads
    ASSERT_NE(peer, nullptr);

    // Megabytes queued for a peer that takes none of them.
    std::atomic<bool> stop{false};
    ZoneLink* raw = link.get();
    std::thread worker([&] {
        const QByteArray chunk(64 * 1024, 'y');
        while (!stop.load())
            raw->Write(chunk);
    });
    std::this_thread::sleep_for(200ms);
    stop.store(true);
    worker.join();
    const auto before = std::chrono::steady_clock::now();
    link.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
}

TEST_F(ZoneLinkTest, PacketsAreCutOnTheNetworkThreadAndComeInOrder) {
    QSignalSpy arrived(&link, &ZoneLink::packetsArrived);
    InboundPackets all;
    QObject::connect(&link, &ZoneLink::packetsArrived, [&](const InboundPackets& packets) {
        all.insert(all.end(), packets.begin(), packets.end());
    });
    ASSERT_TRUE(Connect());
    const Text one = Frame("0102");
    const Text two = Frame("AABBCC");
    // The second packet in two pieces.
    const QByteArray stream = Bytes(ConcatTexts(one, two));
    peers.back()->write(stream.left(30));
    peers.back()->flush();
    QTest::qWait(50);
    peers.back()->write(stream.mid(30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return all.size() >= 2; }, 5000));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].text, one);
    EXPECT_TRUE(all[0].framed);
    EXPECT_EQ(all[1].text, two);
    EXPECT_TRUE(all[1].framed);
}

TEST_F(ZoneLinkTest, AnOverstatedLengthHoldsThePacketsBehindItForThreeSecondsAtMost) {
    InboundPackets all;
    std::vector<std::chrono::steady_clock::time_point> times;
    QObject::connect(&link, &ZoneLink::packetsArrived, [&](const InboundPackets& packets) {
        for (const auto& packet : packets) {
            all.push_back(packet);
            times.push_back(std::chrono::steady_clock::now());
        }
    });
    ASSERT_TRUE(Connect());
    // Says 64 KiB of payload and brings 2 bytes; the packets behind it look like its remainder.
    const Text broken = ConcatTexts("9527000000010002", "00000000", "00000000", "00010000", "0102");
    const Text notice = Frame("0B04");
    const auto start = std::chrono::steady_clock::now();
    peers.back()->write(Bytes(ConcatTexts(broken, notice)));
    // A small packet every half second: steady traffic does not keep the wait going.
    int sent = 0;
    const auto steady = [&] {
        peers.back()->write(Bytes(Frame(QByteArray::number(10 + sent).toStdString())));
        ++sent;
    };
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, steady);
    ticker.start(500);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& packet : all)
                if (packet.text == notice)
                    return true;
            return false;
        },
        5000));
    ticker.stop();
    const auto noticeAt = times[1] - start;
    EXPECT_GE(noticeAt, 2900ms);
    EXPECT_LT(noticeAt, 4000ms);
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0].text, broken); // up to where a packet starts again, as it came
    EXPECT_FALSE(all[0].framed);
    EXPECT_EQ(all[1].text, notice);
    EXPECT_TRUE(all[1].framed);
    // The steady packets it held follow, in order, each a packet again.
    for (std::size_t i = 2; i < all.size(); ++i) {
        EXPECT_TRUE(all[i].framed) << i;
        EXPECT_EQ(all[i].text, Frame(std::to_string(10 + static_cast<int>(i) - 2))) << i;
    }
}

} // namespace
