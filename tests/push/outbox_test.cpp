// The outbox on a scaled clock: folding of repeats, quiet hours, retries with a growing wait and
// the one line when a message is given up, and a stalled service that holds up nobody else.

#include "push/push_outbox.h"
#include "push_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <mutex>

namespace xy::test {
namespace {

using namespace std::chrono_literals;
using push::PushOutbox;
using push::ServiceKind;

QJsonObject JsonOf(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

class OutboxTest : public ::testing::Test {
protected:
    // 10 minutes of the game's clock in 0.6 s.
    void SetUp() override { SetTimeScale(0.001); }
    void TearDown() override { SetTimeScale(1.0); }

    std::unique_ptr<PushOutbox> MakeOutbox(const QDateTime& start,
                                           const std::vector<push::PushChannel>& channels,
                                           const push::OutboxRules& rules = {}) {
        auto outbox = std::make_unique<PushOutbox>(PushOutbox::Options{
            ScaledClock{start.toMSecsSinceEpoch()}, [this](const QString& line) {
                std::lock_guard lock(m_mutex);
                m_lines.append(line);
            }});
        outbox->Configure(channels, rules);
        return outbox;
    }

    QStringList Lines() {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

    std::mutex m_mutex;
    QStringList m_lines;
};

const QDateTime kNoon(QDate(2027, 1, 3), QTime(12, 0));

TEST_F(OutboxTest, RepeatsWithinTenMinutesAreFoldedIntoOneMessage) {
    LoopbackHttpServer receiver;
    auto outbox = MakeOutbox(kNoon, {ChannelAt(receiver, ServiceKind::Webhook, "/hook")});
    for (int i = 0; i < 3; ++i)
        outbox->Post(SampleMessage());
    outbox->Post(SampleMessage(u"loop-stopped"_qs, u"connection-lost"_qs)); // another reason
    ASSERT_TRUE(receiver.WaitForRequests(2, 2s));
    // The first of each at once; the two repeats wait for the end of the ten minutes.
    EXPECT_TRUE(JsonOf(receiver.Requests()[0].body)["title"].toString().endsWith(u"）"));
    ASSERT_TRUE(receiver.WaitForRequests(3, 5s));
    const QList<ReceivedRequest> requests = receiver.Requests();
    const QJsonObject folded = JsonOf(requests[2].body);
    EXPECT_EQ(folded["reason"].toString(), u"over-use");
    EXPECT_TRUE(folded["title"].toString().endsWith(u" ×3"))
        << folded["title"].toString().toStdString();
    EXPECT_TRUE(folded["text"].toString().contains(u"共 3 次"));
    // Ten minutes of the game's clock (0.6 s) passed between the first and the folded one.
    EXPECT_GE(requests[2].at - requests[0].at, 550ms);
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(receiver.Requests().size(), 3);
}

// The channel is still busy with a stalled service when the ten minutes of a fold are over and
// the same news comes again: the counted repeats still go out, before the new one.
TEST_F(OutboxTest, AFoldedRepeatIsKeptWhileItsChannelIsBusy) {
    LoopbackHttpServer receiver;
    receiver.SetStalled(true);
    push::OutboxRules rules;
    rules.network.timeoutMs = 2000; // real time: the channel is busy this long
    const JumpingClock clock{ScaledClock{kNoon.toMSecsSinceEpoch()}};
    PushOutbox outbox(PushOutbox::Options{clock, {}});
    outbox.Configure({ChannelAt(receiver, ServiceKind::Webhook, "/hook")}, rules);
    outbox.Post(SampleMessage());
    ASSERT_TRUE(receiver.WaitForRequests(1, 2s)); // the channel now waits for the answer
    outbox.Post(SampleMessage());
    outbox.Post(SampleMessage());
    clock.Jump(PushOutbox::kFoldMs + 1000);
    outbox.Post(SampleMessage());
    receiver.SetStalled(false);
    // The stalled try is ten minutes old when it fails, and is given up; then the two repeats
    // as one, and the news that came after the fold.
    ASSERT_TRUE(receiver.WaitForRequests(3, 10s)) << receiver.Requests().size();
    const QList<ReceivedRequest> requests = receiver.Requests();
    EXPECT_TRUE(JsonOf(requests[1].body)["title"].toString().endsWith(u" ×3"))
        << JsonOf(requests[1].body)["title"].toString().toStdString();
    EXPECT_TRUE(JsonOf(requests[2].body)["title"].toString().endsWith(u"）"));
}

TEST_F(OutboxTest, QuietHoursHoldMessagesAndSendThemAsOneAtTheirEnd) {
    LoopbackHttpServer receiver;
    push::OutboxRules rules;
    rules.quiet = {QTime(0, 0), QTime(7, 0)};
    // One minute of the game's clock before the end of the quiet hours.
    auto outbox = MakeOutbox(QDateTime(QDate(2027, 1, 3), QTime(6, 59)),
                             {ChannelAt(receiver, ServiceKind::Webhook, "/hook")}, rules);
    const auto posted = std::chrono::steady_clock::now();
    outbox->Post(SampleMessage());
    outbox->Post(SampleMessage(u"login-refused"_qs, {}));
    // A person must sign in: that one cannot wait for the morning.
    outbox->Post(SampleMessage(u"sign-in-needed"_qs, {}));
    ASSERT_TRUE(receiver.WaitForRequests(1, 2s));
    EXPECT_EQ(JsonOf(receiver.Requests()[0].body)["event"].toString(), u"sign-in-needed");
    ASSERT_TRUE(receiver.WaitForRequests(2, 5s));
    const ReceivedRequest combined = receiver.Requests()[1];
    EXPECT_GE(combined.at - posted, 55ms); // 07:00 on the game's clock
    const QJsonObject body = JsonOf(combined.body);
    EXPECT_EQ(body["event"].toString(), u"quiet-hours");
    EXPECT_EQ(body["figures"].toArray().size(), 2);
    EXPECT_EQ(body["figures"].toArray()[1].toObject()["event"].toString(), u"login-refused");
    EXPECT_TRUE(body["title"].toString().contains(u"2 条"));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(receiver.Requests().size(), 2);
}

TEST_F(OutboxTest, AFailingServiceGetsTheMessageOnceItAnswersAgain) {
    LoopbackHttpServer receiver;
    for (int i = 0; i < 3; ++i)
        receiver.QueueAnswer({500, "busy"});
    auto outbox = MakeOutbox(kNoon, {ChannelAt(receiver, ServiceKind::Webhook, "/hook")});
    outbox->Post(SampleMessage());
    ASSERT_TRUE(receiver.WaitForRequests(4, 5s));
    const QList<ReceivedRequest> requests = receiver.Requests();
    // A growing wait: 5, 10, 20 seconds of the game's clock.
    const auto gap = [&](int i) { return requests[i + 1].at - requests[i].at; };
    EXPECT_GE(gap(0), 4ms);
    EXPECT_GE(gap(1), 9ms);
    EXPECT_GE(gap(2), 19ms);
    EXPECT_EQ(requests[3].body, requests[0].body);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(receiver.Requests().size(), 4);
    EXPECT_TRUE(Lines().isEmpty());
}

TEST_F(OutboxTest, AMessageStillRefusedAfterTenMinutesIsDroppedWithOneLine) {
    LoopbackHttpServer receiver;
    receiver.SetAnswer({503, "down"});
    auto outbox = MakeOutbox(kNoon, {ChannelAt(receiver, ServiceKind::Webhook, "/hook")});
    outbox->Post(SampleMessage());
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (Lines().isEmpty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(Lines().size(), 1);
    EXPECT_TRUE(Lines()[0].contains(u"已放弃")) << Lines()[0].toStdString();
    EXPECT_TRUE(Lines()[0].contains(u"HTTP 503"));
    EXPECT_EQ(outbox->GivenUp(), 1);
    const QList<ReceivedRequest> requests = receiver.Requests();
    // 5 + 10 + … seconds up to ten minutes: a handful of tries, not a flood.
    EXPECT_GE(requests.size(), 5);
    EXPECT_LE(requests.size(), 9);
    EXPECT_LE(requests.back().at - requests.front().at, 650ms);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(receiver.Requests().size(), requests.size());
}

TEST_F(OutboxTest, AStalledServiceHoldsUpOnlyItself) {
    LoopbackHttpServer stalled;
    stalled.SetStalled(true);
    LoopbackHttpServer healthy;
    push::OutboxRules rules;
    rules.network.timeoutMs = 60000;
    push::PushChannel slow = ChannelAt(stalled, ServiceKind::Webhook, "/hook");
    slow.id = u"slow"_qs;
    auto outbox =
        MakeOutbox(kNoon, {slow, ChannelAt(healthy, ServiceKind::Webhook, "/hook")}, rules);
    const auto posted = std::chrono::steady_clock::now();
    outbox->Post(SampleMessage());
    ASSERT_TRUE(healthy.WaitForRequests(1, 2s));
    EXPECT_LE(std::chrono::steady_clock::now() - posted, 1s);
    EXPECT_TRUE(stalled.WaitForRequests(1, 2s));
    // Ending does not wait for the stalled service beyond the flush time.
    const auto ending = std::chrono::steady_clock::now();
    outbox.reset();
    EXPECT_LE(std::chrono::steady_clock::now() - ending,
              std::chrono::milliseconds(PushOutbox::kFlushMs) + 2s);
}

// Several stalled services: the end waits for them all within the one deadline, not one after
// another.
TEST_F(OutboxTest, SeveralStalledChannelsEndWithinOneDeadline) {
    constexpr int kChannels = 6;
    LoopbackHttpServer stalled;
    stalled.SetStalled(true);
    push::OutboxRules rules;
    rules.network.timeoutMs = 60000;
    std::vector<push::PushChannel> channels;
    for (int i = 0; i < kChannels; ++i) {
        push::PushChannel channel = ChannelAt(stalled, ServiceKind::Webhook, "/hook");
        channel.id = QStringLiteral("slow%1").arg(i);
        channels.push_back(channel);
    }
    auto outbox = MakeOutbox(kNoon, channels, rules);
    outbox->Post(SampleMessage());
    ASSERT_TRUE(stalled.WaitForRequests(kChannels, 5s));
    const auto ending = std::chrono::steady_clock::now();
    outbox.reset();
    EXPECT_LE(std::chrono::steady_clock::now() - ending,
              std::chrono::milliseconds(PushOutbox::kFlushMs) + 1s);
}

TEST_F(OutboxTest, EachChannelGetsOnlyTheEventsItChose) {
    LoopbackHttpServer all;
    LoopbackHttpServer digestOnly;
    push::PushChannel digest = ChannelAt(digestOnly, ServiceKind::Webhook, "/hook");
    digest.id = u"digest"_qs;
    digest.events = push::EventChoice::DigestOnly;
    push::PushChannel trouble = ChannelAt(all, ServiceKind::Webhook, "/hook");
    trouble.events = push::EventChoice::Trouble;
    auto outbox = MakeOutbox(kNoon, {trouble, digest});
    outbox->Post(SampleMessage(u"level-up"_qs, {}));
    outbox->Post(SampleMessage(u"digest"_qs, {}));
    outbox->Post(SampleMessage());
    ASSERT_TRUE(all.WaitForRequests(1, 2s));
    ASSERT_TRUE(digestOnly.WaitForRequests(1, 2s));
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(all.Requests().size(), 1);
    EXPECT_EQ(JsonOf(all.Requests()[0].body)["event"].toString(), u"loop-stopped");
    ASSERT_EQ(digestOnly.Requests().size(), 1);
    EXPECT_EQ(JsonOf(digestOnly.Requests()[0].body)["event"].toString(), u"digest");
}

TEST_F(OutboxTest, WhatIsQueuedAtTheEndStillGoesOut) {
    LoopbackHttpServer receiver;
    SetTimeScale(1.0);
    auto outbox = MakeOutbox(kNoon, {ChannelAt(receiver, ServiceKind::Webhook, "/hook")});
    outbox->Post(SampleMessage(u"login-refused"_qs, {}));
    outbox.reset(); // the program ends right after the notice
    EXPECT_EQ(receiver.Requests().size(), 1);
}

TEST_F(OutboxTest, AFoldedRepeatOfTheOnlyChannelStillGoesOutAtTheEnd) {
    SetTimeScale(1.0);
    // One channel, as most players have: the end must not find it idle before it has woken up
    // and moved its folded repeat into the queue. Several rounds, since that is a race.
    for (int round = 0; round < 10; ++round) {
        LoopbackHttpServer receiver;
        auto outbox = MakeOutbox(kNoon, {ChannelAt(receiver, ServiceKind::Webhook, "/hook")});
        outbox->Post(SampleMessage());
        outbox->Post(SampleMessage());
        ASSERT_TRUE(receiver.WaitForRequests(1, 2s));
        std::this_thread::sleep_for(20ms); // the channel back in its wait
        outbox.reset();
        const QList<ReceivedRequest> requests = receiver.Requests();
        ASSERT_EQ(requests.size(), 2) << "round " << round;
        EXPECT_TRUE(JsonOf(requests[1].body)["title"].toString().endsWith(u" ×2"));
    }
}

TEST_F(OutboxTest, RepeatsAndHeldMessagesStillGoOutAtTheEnd) {
    SetTimeScale(1.0);
    push::OutboxRules rules;
    rules.quiet = {QTime(0, 0), QTime(7, 0)};
    // Several channels, so that the end finds some of them still asleep in their waits.
    constexpr int kChannels = 8;
    LoopbackHttpServer receiver;
    std::vector<push::PushChannel> channels;
    for (int i = 0; i < kChannels; ++i) {
        push::PushChannel channel = ChannelAt(receiver, ServiceKind::Webhook, "/hook");
        channel.id = QStringLiteral("hook%1").arg(i);
        channels.push_back(channel);
    }
    auto outbox = MakeOutbox(QDateTime(QDate(2027, 1, 3), QTime(6, 0)), channels, rules);
    outbox->Post(SampleMessage(u"sign-in-needed"_qs, {})); // not held, so the repeat is folded
    outbox->Post(SampleMessage(u"sign-in-needed"_qs, {}));
    outbox->Post(SampleMessage(u"login-refused"_qs, {})); // held for the morning
    ASSERT_TRUE(receiver.WaitForRequests(kChannels, 2s));
    std::this_thread::sleep_for(50ms); // every channel back in its wait
    outbox.reset(); // the client ends long before the ten minutes and the quiet hours are over
    const QList<ReceivedRequest> requests = receiver.Requests();
    EXPECT_EQ(requests.size(), 3 * kChannels);
    int folded = 0;
    for (const ReceivedRequest& request : requests)
        folded += JsonOf(request.body)["title"].toString().endsWith(u" ×2") ? 1 : 0;
    EXPECT_EQ(folded, kChannels);
}

} // namespace
} // namespace xy::test
