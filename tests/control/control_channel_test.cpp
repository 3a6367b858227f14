// The control channel between a listening client and the programs that ask it: each peer's lines
// answered in order, bad lines refused without a change, and slow and silent peers never holding
// up the thread that answers.

#include "control_channel_fixture.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace xy::control;
using namespace Qt::StringLiterals;
using xy::test::ControlChannel;
using xy::test::TestPeer;

namespace {

// The sent bytes go out in one Send, so a row can hold several lines, a refused line among good
// ones, or no line end at all. requestsAnswered is smaller than the number of answers wherever a
// line is refused before it reaches the fixture's answerer.
struct LineCase {
    const char* name;
    QByteArray sent;
    QList<QByteArray> answers; // "ok:<request>" or "error:<text>", in order
    int requestsAnswered;      // how many reached the client's answerer
};

// Each row runs ControlChannel's SetUp afresh, so it has its own folder and server and an empty
// asked list to count from.
class ChannelLines : public ControlChannel, public testing::WithParamInterface<LineCase> {};

TEST_P(ChannelLines, AreAnsweredInOrderAndBadOnesChangeNothing) {
    const LineCase& c = GetParam();
    TestPeer peer(server->Name());
    peer.Send(c.sent);
    const QList<QJsonObject> answers = peer.Answers(static_cast<int>(c.answers.size()));
    // Answers returns fewer than asked for when its five seconds run out, and the loop below
    // indexes both lists by the same i.
    ASSERT_EQ(answers.size(), c.answers.size());
    for (qsizetype i = 0; i < answers.size(); ++i) {
        // The split is at every colon and just the second part is compared, so an expected text
        // must not hold a colon itself.
        const QList<QByteArray> expected = c.answers[i].split(':');
        if (expected[0] == "ok") {
            EXPECT_TRUE(answers[i].value("ok"_L1).toBool()) << i;
            EXPECT_EQ(answers[i].value("request"_L1).toString().toUtf8(), expected[1]) << i;
        } else {
            EXPECT_FALSE(answers[i].value("ok"_L1).toBool()) << i;
            EXPECT_EQ(answers[i].value("error"_L1).toString().toUtf8(), expected[1]) << i;
        }
    }
    // The fixture's callback fills asked on this same thread, so the count shows that refused
    // lines were answered without calling it.
    EXPECT_EQ(asked.size(), c.requestsAnswered);
    // Nothing more comes.
    QTest::qWait(50);
    // Answers had moved everything out of the socket, so bytes here could have come only during
    // the wait, which keeps the event loop running.
    EXPECT_EQ(peer.Socket().bytesAvailable(), 0);
}

// Well-formed JSON with distinct keys, 5028 bytes with its line end, so its length is the one
// ground for refusing it.
const QByteArray kTooLong = "{\"request\":\"status\",\"x\":\"" + QByteArray(5000, 'x') + "\"}\n";

INSTANTIATE_TEST_SUITE_P(
    Table, ChannelLines,
    testing::Values(LineCase{"valid", "{\"request\":\"status\"}\n", {"ok:status"}, 1},
                    LineCase{"crlf", "{\"request\":\"stop\"}\r\n", {"ok:stop"}, 1},
                    LineCase{"two_in_one_write",
                             "{\"request\":\"show\"}\n{\"request\":\"quit\"}\n",
                             {"ok:show", "ok:quit"},
                             2},
                    LineCase{"malformed", "{\"request\":\n", {"error:not a JSON object"}, 0},
                    LineCase{"not_an_object", "[1,2]\n", {"error:not a JSON object"}, 0},
                    LineCase{
                        "unknown", "{\"request\":\"format-disk\"}\n", {"error:unknown request"}, 0},
                    LineCase{"too_long_then_valid",
                             kTooLong + "{\"request\":\"status\"}\n",
                             {"error:request too long", "ok:status"},
                             1},
                    LineCase{"too_long_without_end_is_answered_once",
                             QByteArray(3 * kLongestRequest, '{'),
                             {"error:request too long"},
                             0},
                    LineCase{"duplicate_key",
                             "{\"request\":\"status\",\"request\":\"quit\"}\n",
                             {"error:duplicate key"},
                             0},
                    LineCase{"duplicate_key_spelt_with_an_escape",
                             "{\"request\":\"stop\",\"requ\\u0065st\":\"quit\"}\n",
                             {"error:duplicate key"},
                             0},
                    LineCase{"same_key_in_a_nested_object_is_not_a_duplicate",
                             "{\"request\":\"status\",\"x\":{\"request\":1}}\n",
                             {"ok:status"},
                             1},
                    LineCase{"bad_then_good",
                             "nonsense\n{\"request\":\"status\"}\n",
                             {"error:not a JSON object", "ok:status"},
                             1}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST_F(ControlChannel, ALineInPiecesIsAnsweredOnceWhole) {
    TestPeer peer(server->Name());
    peer.Send("{\"requ");
    // The pause lets the server read the first piece by itself; without it both pieces could
    // arrive as one whole line.
    QTest::qWait(50);
    EXPECT_TRUE(asked.isEmpty());
    peer.Send("est\":\"status\"}\n");
    const QList<QJsonObject> answers = peer.Answers(1);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_TRUE(answers[0].value("ok"_L1).toBool());
}

TEST_F(ControlChannel, APeerHalfwayThroughALineDoesNotHoldUpAnother) {
    TestPeer silent(server->Name());
    silent.Send("{\"request\":\"sta");
    TestPeer other(server->Name());
    other.Send("{\"request\":\"status\"}\n");
    const QList<QJsonObject> answers = other.Answers(1);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_TRUE(answers[0].value("ok"_L1).toBool());
    // Both are still connected: the other was answered beside the halfway peer, not in place of
    // it.
    EXPECT_EQ(server->PeerCount(), 2);
}

TEST_F(ControlChannel, APeerThatNeverReadsIsCutOffAndOthersAreStillAnswered) {
    // Every answer now carries 4096 more characters, so 2000 requests of 21 bytes, 42,000 in all,
    // call for over 8 million bytes of answers.
    padding = QString(4096, u'x');
    QSignalSpy dropped(server.get(), &ControlServer::peerDropped);
    TestPeer flooding(server->Name());
    QByteArray requests;
    for (int i = 0; i < 2000; ++i)
        requests += "{\"request\":\"status\"}\n";
    flooding.Send(requests);
    // Its answers pile up past what the socket holds and past the server's bound.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dropped.isEmpty(); }, 10000));
    EXPECT_EQ(dropped.first().first().toString(), u"not reading"_s);
    // Some of the requests never reached the answerer, so cutting the peer off also ended the work
    // on what it had already sent.
    EXPECT_LT(asked.size(), 2000);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return flooding.Socket().state() == QLocalSocket::UnconnectedState; }, 5000));

    TestPeer other(server->Name());
    other.Send("{\"request\":\"status\"}\n");
    // The padding is still set, so this long answer may come in pieces; Answers gathers them until
    // the line end.
    EXPECT_EQ(other.Answers(1).size(), 1);
}

TEST_F(ControlChannel, ASilentPeerIsCutOffAndLeavesNoTimerRunning) {
    server->SetIdleMs(200);
    QSignalSpy dropped(server.get(), &ControlServer::peerDropped);
    TestPeer silent(server->Name());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dropped.isEmpty(); }, 5000));
    EXPECT_EQ(dropped.first().first().toString(), u"silent"_s);
    // The signal and the lower count are waited for separately, so the test does not rely on which
    // comes first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server->PeerCount() == 0; }, 5000));
    QTest::qWait(10);
    // Nobody asks: nothing wakes the client.
    for (const QTimer* timer : server->findChildren<QTimer*>())
        EXPECT_FALSE(timer->isActive());
}

TEST_F(ControlChannel, AFullTableGivesUpItsLongestIdlePeerForANewOne) {
    QSignalSpy dropped(server.get(), &ControlServer::peerDropped);
    std::vector<std::unique_ptr<TestPeer>> peers;
    for (int i = 0; i < ControlServer::kMostPeers; ++i) {
        peers.push_back(std::make_unique<TestPeer>(server->Name()));
        // Waiting until each peer is counted before the next connects fixes their idle order: peer
        // 0 the longest, then peer 1.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->PeerCount() == i + 1; }, 5000));
    }
    // The first one asks something: the second is now the one idle for longest.
    peers[0]->Send("{\"request\":\"status\"}\n");
    // The answer proves that the request was handled before the newcomer connects; otherwise peer
    // 0 could still be the longest idle.
    ASSERT_EQ(peers[0]->Answers(1).size(), 1);

    TestPeer newcomer(server->Name());
    newcomer.Send("{\"request\":\"status\"}\n");
    const QList<QJsonObject> answers = newcomer.Answers(1);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_TRUE(answers[0].value("ok"_L1).toBool());
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_EQ(dropped.first().first().toString(), u"made room"_s);
    // The peer given up is sent a reason before its connection closes, and that line can still be
    // read afterwards.
    const QList<QJsonObject> told = peers[1]->Answers(1);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].value("error"_L1).toString(), u"too many connections"_s);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return peers[1]->Socket().state() == QLocalSocket::UnconnectedState; }, 5000));
    EXPECT_EQ(peers[0]->Socket().state(), QLocalSocket::ConnectedState);
    // One went and one came, so the table is exactly full again.
    EXPECT_EQ(server->PeerCount(), ControlServer::kMostPeers);
}

TEST_F(ControlChannel, AByteNowAndThenDoesNotKeepAPeerThatSendsNoWholeLine) {
    server->SetIdleMs(300);
    QSignalSpy dropped(server.get(), &ControlServer::peerDropped);
    TestPeer trickling(server->Name());
    trickling.Send("{");
    // Five times the idle time, one byte every sixth of it, never a line end.
    for (int i = 0; i < 30 && dropped.isEmpty(); ++i) {
        // If any byte restarted the idle time, gaps of 50 ms would never add up to 300 ms and all
        // 30 turns would pass without a drop.
        QTest::qWait(50);
        trickling.Send(" ");
    }
    ASSERT_FALSE(dropped.isEmpty());
    EXPECT_EQ(dropped.first().first().toString(), u"silent"_s);
}

TEST_F(ControlChannel, AWholeLineNowAndThenKeepsAPeer) {
    server->SetIdleMs(300);
    QSignalSpy dropped(server.get(), &ControlServer::peerDropped);
    TestPeer asking(server->Name());
    // Ten waits of 100 ms make at least a second, over three times the idle limit, so the peer
    // lasts only if whole lines restart its idle time.
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(100);
        asking.Send("{\"request\":\"status\"}\n");
        ASSERT_EQ(asking.Answers(1).size(), 1);
    }
    EXPECT_TRUE(dropped.isEmpty());
}

TEST_F(ControlChannel, PeersSendingThousandsOfRequestsDoNotStarveABystander) {
    // One place is left for the bystander, so nobody has to be dropped to make room for it.
    constexpr int kFlooders = ControlServer::kMostPeers - 1;
    constexpr int kRequestsEach = 2000;
    // Unlike TestPeer, which reads only inside Answers, this one takes its answers as they arrive
    // and keeps just their number.
    struct Flooder {
        QLocalSocket socket;
        qsizetype answers = 0;
    };
    std::vector<std::unique_ptr<Flooder>> flooders;
    QByteArray requests;
    for (int i = 0; i < kRequestsEach; ++i)
        requests += "{\"request\":\"status\"}\n";
    for (int i = 0; i < kFlooders; ++i) {
        auto flooder = std::make_unique<Flooder>();
        // The handler keeps this plain pointer, which stays valid when the unique_ptr moves into
        // the vector, since the Flooder itself does not move.
        Flooder* f = flooder.get();
        // They read every answer, so none is cut off for not reading.
        QObject::connect(&f->socket, &QLocalSocket::readyRead,
                         [f] { f->answers += f->socket.readAll().count('\n'); });
        f->socket.connectToServer(server->Name());
        ASSERT_TRUE(f->socket.waitForConnected(5000));
        f->socket.write(requests);
        flooders.push_back(std::move(flooder));
    }
    // Let the flood begin before the bystander asks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.size() > 2 * kFlooders; }, 5000));
    TestPeer bystander(server->Name());
    // The list only grows, so entries from this index on were handled after the bystander
    // connected. It alone sends "show", so the first Show marks its turn, and the entries before
    // that are the flooders'. The limit below allows an average of 500 of each flooder's 2000.
    const qsizetype askedBefore = asked.size();
    bystander.Send("{\"request\":\"show\"}\n");
    ASSERT_EQ(bystander.Answers(1).size(), 1);
    qsizetype askedMeanwhile = 0;
    for (qsizetype i = askedBefore; i < asked.size(); ++i) {
        if (asked[i].kind == RequestKind::Show)
            break;
        ++askedMeanwhile;
    }
    // A few turns of every flooder, not their thousands of requests (answered all at once, they
    // kept the bystander waiting for nearly the whole flood).
    EXPECT_LT(askedMeanwhile, kFlooders * kRequestsEach / 4) << askedMeanwhile;
    // And every flooder is still answered in full.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // The counts rise in the readyRead handlers, which run while qWaitFor turns the event
            // loop; a lost or an extra answer would both keep this from holding.
            return std::all_of(flooders.begin(), flooders.end(),
                               [](const auto& f) { return f->answers == kRequestsEach; });
        },
        60000));
}

} // namespace
