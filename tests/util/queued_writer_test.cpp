// The queued writer: items reach the writer in order and in batches, a full queue drops and
// counts, a kept batch is offered again with what came meanwhile, and closing waits for a stuck
// writer no longer than it is told.

#include "util/queued_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

using namespace std::chrono_literals;
using xy::QueuedWriter;
using xy::WriteVerdict;

namespace {

using Writer = QueuedWriter<int>;

// What the writer was handed, and a gate that holds it inside its write until opened.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> items;
    std::uint64_t dropped = 0;
    int calls = 0;
    bool gateOpen = true;

    WriteVerdict Take(Writer::Batch& batch, WriteVerdict verdict = WriteVerdict::Done()) {
        std::unique_lock lock(mutex);
        ++calls;
        changed.notify_all();
        changed.wait(lock, [&] { return gateOpen; });
        dropped += batch.dropped;
        if (!verdict.keep || batch.ending)
            items.insert(items.end(), batch.items.begin(), batch.items.end());
        return verdict;
    }
    void SetGate(bool open) {
        {
            std::lock_guard lock(mutex);
            gateOpen = open;
        }
        changed.notify_all();
    }
    bool WaitForCalls(int n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return calls >= n; });
    }
};

TEST(QueuedWriter, EveryItemReachesTheWriterInOrderAndFlushWaitsForThem) {
    Seen seen;
    std::atomic<bool> begun{false}, ended{false};
    {
        Writer writer(1000, {.begin = [&] { begun = true; },
                             .write = [&](Writer::Batch& batch) { return seen.Take(batch); },
                             .end = [&] { ended = true; }});
        for (int i = 0; i < 500; ++i)
            EXPECT_TRUE(writer.Push(i));
        ASSERT_TRUE(writer.Flush(10s));
        std::lock_guard lock(seen.mutex);
        ASSERT_EQ(seen.items.size(), 500u);
        for (int i = 0; i < 500; ++i)
            EXPECT_EQ(seen.items[static_cast<std::size_t>(i)], i);
    }
    EXPECT_TRUE(begun);
    EXPECT_TRUE(ended);
}

TEST(QueuedWriter, AFullQueueDropsAndCountsAndTheCountReachesTheWriter) {
    Seen seen;
    seen.SetGate(false);
    Writer writer(3, {.write = [&](Writer::Batch& batch) { return seen.Take(batch); }});
    ASSERT_TRUE(writer.Push(1));
    ASSERT_TRUE(seen.WaitForCalls(1)); // the writer holds 1 and waits at the gate
    EXPECT_TRUE(writer.Push(2));
    EXPECT_TRUE(writer.Push(3));
    EXPECT_FALSE(writer.Push(4));
    EXPECT_FALSE(writer.Push(5));
    EXPECT_EQ(writer.Dropped(), 2u);
    seen.SetGate(true);
    ASSERT_TRUE(writer.Flush(10s));
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.items, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(seen.dropped, 2u);
}

TEST(QueuedWriter, AKeptBatchIsOfferedAgainWithWhatCameMeanwhile) {
    Seen seen;
    std::atomic<int> refusals{2};
    Writer writer(100, {.write = [&](Writer::Batch& batch) {
                      const bool refuse = refusals.fetch_sub(1) > 0;
                      return seen.Take(batch, refuse ? WriteVerdict::RetryAfter(5ms)
                                                     : WriteVerdict::Done());
                  }});
    writer.Push(1);
    ASSERT_TRUE(seen.WaitForCalls(1));
    writer.Push(2);
    ASSERT_TRUE(writer.Flush(10s));
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.items, (std::vector<int>{1, 2}));
    EXPECT_GE(seen.calls, 3);
}

TEST(QueuedWriter, ClosingGivesAKeptBatchOneLastTryMarkedAsTheEnd) {
    Seen seen;
    std::atomic<bool> lastWasEnding{false};
    Writer writer(100, {.write = [&](Writer::Batch& batch) {
                      lastWasEnding = batch.ending;
                      return seen.Take(batch, WriteVerdict::RetryAfter(1h));
                  }});
    writer.Push(7);
    ASSERT_TRUE(seen.WaitForCalls(1));
    EXPECT_TRUE(writer.Close(10s)); // the hour's wait ends with the close
    EXPECT_TRUE(lastWasEnding);
    EXPECT_FALSE(writer.Push(8)); // nobody writes any more
}

TEST(QueuedWriter, AStuckWriterIsWaitedForNoLongerThanTheCloseSays) {
    auto seen = std::make_shared<Seen>(); // the writer outlives the test's scope
    seen->SetGate(false);
    {
        Writer writer(100, {.write = [seen](Writer::Batch& batch) { return seen->Take(batch); }});
        writer.Push(1);
        ASSERT_TRUE(seen->WaitForCalls(1));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(writer.Close(100ms));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_FALSE(writer.Flush(0ms));
    }
    seen->SetGate(true); // it ends on its own
}

} // namespace
