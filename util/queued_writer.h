#pragma once

// A queue that one thread of its own drains in batches, so that whoever queues an item never
// waits for a disk, a pipe or a database. The queue is bounded: an item that comes while it is
// full is dropped and counted, and the count reaches the writer with its next batch. A writer
// that cannot write a batch now keeps it: it is offered again after the wait the writer asks for,
// with whatever queued meanwhile. Closing gives the writer one last try and waits for it at most
// as long as the owner says; a writer still stuck then (a pipe nobody reads) is left to end on its
// own, so its hooks must own whatever they use.
//
//   QueuedWriter<std::string> writer(10000, {.write = [file](auto& batch) {
//       return file->Write(batch.items) ? WriteVerdict::Done() : WriteVerdict::RetryAfter(1s);
//   }});
//   writer.Push("a line");
//   writer.Close(std::chrono::seconds(1));

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace xy {

// What a writer made of a batch: done with it (written, or given up), or kept to be tried again.
struct WriteVerdict {
    bool keep = false;
    std::chrono::milliseconds retryAfter{0};

    static WriteVerdict Done() { return {}; }
    static WriteVerdict RetryAfter(std::chrono::milliseconds wait) { return {true, wait}; }
};

template <typename Item> class QueuedWriter {
public:
    static constexpr std::chrono::milliseconds kForever = std::chrono::milliseconds::max();

    struct Batch {
        std::vector<Item> items;   // oldest first
        std::uint64_t dropped = 0; // items dropped for a full queue since the last batch
        bool ending = false;       // the last try: a batch kept now is lost
    };

    // All three run on the writer's thread: begin first, end after the last batch.
    struct Hooks {
        std::function<void()> begin = {};
        std::function<WriteVerdict(Batch&)> write = {};
        std::function<void()> end = {};
    };

    // limit: the items that may wait at most, those in the writer's hands included.
    QueuedWriter(std::size_t limit, Hooks hooks) : m_state(std::make_shared<State>()) {
        m_state->limit = limit;
        m_state->hooks = std::move(hooks);
        try {
            m_thread = std::thread([state = m_state] { Run(*state); });
        } catch (const std::system_error&) {
            std::lock_guard lock(m_state->mutex);
            m_state->begun = m_state->finished = true;
        }
    }

    // Closes without a time limit.
    ~QueuedWriter() { Close(kForever); }

    QueuedWriter(const QueuedWriter&) = delete;
    QueuedWriter& operator=(const QueuedWriter&) = delete;

    // Queues the item; false when it was dropped (the queue is full or the writer has ended).
    bool Push(Item item) {
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->finished)
                return false;
            if (m_state->queue.size() + m_state->inHand >= m_state->limit) {
                ++m_state->dropped;
                ++m_state->droppedTotal;
                return false;
            }
            m_state->queue.push_back(std::move(item));
            ++m_state->pushed;
        }
        m_state->changed.notify_all();
        return true;
    }

    // Waits until the writer has begun and is done with every item queued before the call, or
    // has ended; false when the time ran out first.
    bool Flush(std::chrono::milliseconds timeout = kForever) {
        std::unique_lock lock(m_state->mutex);
        const std::uint64_t target = m_state->pushed;
        const auto ready = [&] {
            return m_state->finished || (m_state->begun && m_state->done >= target);
        };
        if (timeout == kForever) {
            m_state->changed.wait(lock, ready);
            return true;
        }
        return m_state->changed.wait_for(lock, timeout, ready);
    }

    // Asks the writer to write what is queued and end, and waits for that at most `wait`. True
    // when it ended in time; otherwise it goes on alone. Later calls return at once.
    bool Close(std::chrono::milliseconds wait) {
        if (!m_thread.joinable())
            return true;
        {
            std::lock_guard lock(m_state->mutex);
            m_state->stopping = true;
        }
        m_state->changed.notify_all();
        bool ended = true;
        if (wait != kForever) {
            std::unique_lock lock(m_state->mutex);
            ended = m_state->changed.wait_for(lock, wait, [&] { return m_state->finished; });
        }
        if (ended)
            m_thread.join();
        else
            m_thread.detach();
        return ended;
    }

    // Items dropped for a full queue so far.
    std::uint64_t Dropped() const {
        std::lock_guard lock(m_state->mutex);
        return m_state->droppedTotal;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t limit = 0;
        Hooks hooks;
        std::vector<Item> queue;
        std::size_t inHand = 0;         // items the writer holds
        std::uint64_t pushed = 0;       // items queued so far
        std::uint64_t done = 0;         // items written or given up so far
        std::uint64_t dropped = 0;      // dropped since the last batch
        std::uint64_t droppedTotal = 0; // dropped in all
        bool stopping = false;
        bool begun = false;
        bool finished = false;
    };

    static void Run(State& state) {
        if (state.hooks.begin)
            state.hooks.begin();
        std::vector<Item> kept;
        std::unique_lock lock(state.mutex);
        state.begun = true;
        state.changed.notify_all();
        for (;;) {
            state.changed.wait(
                lock, [&] { return state.stopping || !state.queue.empty() || !kept.empty(); });
            Batch batch;
            batch.items = std::move(kept);
            kept.clear();
            for (Item& item : state.queue)
                batch.items.push_back(std::move(item));
            state.queue.clear();
            batch.dropped = std::exchange(state.dropped, 0);
            batch.ending = state.stopping;
            if (batch.items.empty() && batch.dropped == 0 && batch.ending)
                break;
            state.inHand = batch.items.size();
            lock.unlock();
            const WriteVerdict verdict =
                state.hooks.write ? state.hooks.write(batch) : WriteVerdict::Done();
            lock.lock();
            if (verdict.keep && !batch.ending) {
                kept = std::move(batch.items);
                // Woken early only to end: a new item does not free a locked or full file.
                state.changed.wait_for(lock, verdict.retryAfter, [&] { return state.stopping; });
                continue;
            }
            state.done += batch.items.size();
            state.inHand = 0;
            state.changed.notify_all();
        }
        lock.unlock();
        if (state.hooks.end)
            state.hooks.end();
        lock.lock();
        state.finished = true;
        state.changed.notify_all();
    }

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace xy
