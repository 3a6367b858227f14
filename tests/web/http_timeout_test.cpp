/*
 * Sends requests to a server that accepts them and never answers, and checks that HttpRequest and
 * PlainDownload return empty once their timeout is over. The call returns before its connection is
 * gone: a worker left behind drops it later, so each test goes on running events until the server
 * has seen the close.
 */
#include "tests/support/loopback_http_server.h"
#include "web/http_request.h"
#include "web/plain_download.h"

#include <gtest/gtest.h>

#include <QtTest/QTest>

#include <atomic>
#include <thread>

namespace xy {
namespace {

using test::LoopbackHttpServer;

// Both are in seconds: the first is waited out in full by each silent call, the second is only an
// upper limit for a server that answers.
constexpr int kShortTimeout = 1;
constexpr int kAnswerTimeout = 5;
// How long an abandoned worker may take to notice and drop its connection.
constexpr int kAbandonGraceMs = 10000;

Text Get(const QByteArray& url, int timeoutSeconds, Text* headers = nullptr) {
    return HttpRequest(url.toStdString(), {}, {}, {}, {}, {}, {}, timeoutSeconds, headers);
}

TEST(HttpTimeoutTest, SilentServerOnTheWindowThreadGivesEmptyAndALaterCallWorks) {
    LoopbackHttpServer silent;
    silent.SetStalled(true);
    Text headers = "stale";
    EXPECT_EQ(Get(silent.Url(), kShortTimeout, &headers), "");
    EXPECT_EQ(headers, "");
    // The request did reach the server, so the empty result comes from its silence and not from a
    // failed connection.
    EXPECT_EQ(silent.RawRequests().size(), 1);

    // The abandoned worker lets go of its connection on its own.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return silent.ClosedByClientCount() == 1; }, kAbandonGraceMs));

    LoopbackHttpServer answering;
    answering.SetDefaultResponse(LoopbackHttpServer::Response(200, "OK", "later"));
    EXPECT_EQ(Get(answering.Url(), kAnswerTimeout), "later");
}

TEST(HttpTimeoutTest, SilentServerOnAWorkerThreadGivesEmptyAndALaterCallWorks) {
    LoopbackHttpServer silent;
    silent.SetStalled(true);
    LoopbackHttpServer answering;
    answering.SetDefaultResponse(LoopbackHttpServer::Response(200, "OK", "later"));

    std::atomic<bool> done{false};
    // Empty is the expected result, so another starting value is needed to tell a finished call
    // from one that never assigned.
    Text first = "unset";
    Text second;
    std::thread caller([&] {
        first = Get(silent.Url(), kShortTimeout);
        second = Get(answering.Url(), kAnswerTimeout);
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 20000));
    caller.join();
    // Both texts are plain variables written by the other thread; they may be read here because
    // the join came first.
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, "later");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return silent.ClosedByClientCount() == 1; }, kAbandonGraceMs));
}

TEST(HttpTimeoutTest, PlainDownloadGivesUpOnASilentServer) {
    LoopbackHttpServer silent;
    silent.SetStalled(true);
    EXPECT_EQ(PlainDownload(silent.Url().toStdString(), kShortTimeout), "");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return silent.ClosedByClientCount() == 1; }, kAbandonGraceMs));
}

TEST(HttpTimeoutTest, SeveralAbandonedCallsLeaveNothingLocked) {
    LoopbackHttpServer silent;
    silent.SetStalled(true);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Get(silent.Url(), kShortTimeout), "");
    // Asked before waiting for the closes, so this call must succeed even while the abandoned
    // workers still hold their connections.
    LoopbackHttpServer answering;
    EXPECT_EQ(Get(answering.Url(), kAnswerTimeout), "ok");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return silent.ClosedByClientCount() == 2; }, kAbandonGraceMs));
}

} // namespace
} // namespace xy
