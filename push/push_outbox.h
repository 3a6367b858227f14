#pragma once

// The outbox: every message leaves through it, off the window thread and off the loops. Each
// channel has a thread of its own, so that a service that hangs holds up only itself. On the
// way a message is
//   - folded: the same event of the same account again within 10 minutes is not sent at once;
//     when the 10 minutes are over, one message says how often it came ("×3");
//   - held in quiet hours (all but sign-in-needed and test) and sent as one when they end;
//   - retried with a growing wait for up to 10 minutes, then dropped with one status log line.
//
//   PushOutbox outbox({.clock = &stats::GameClockMs, .statusLine = log});
//   outbox.Configure(settings.channels, settings.Rules());
//   outbox.Post(message);     // any thread; returns at once

#include "push/push_channel.h"
#include "push/push_message.h"
#include "push/push_transfer.h"

#include <QTime>

#include <atomic>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace xy::push {

// Milliseconds since the epoch on the game's clock (a test may run it faster).
using PushClock = std::function<qint64()>;

struct QuietHours {
    std::optional<QTime> from;
    std::optional<QTime> to;
    bool operator==(const QuietHours&) const = default;
    bool Active() const { return from && to && *from != *to; }
    bool Contains(const QTime& time) const;
};

struct OutboxRules {
    bool levelUp = false; // level-up is sent only when asked for
    QuietHours quiet;
    NetworkSettings network;
};

class PushOutbox {
public:
    static constexpr qint64 kFoldMs = 10 * 60 * 1000;
    static constexpr qint64 kRetryLimitMs = 10 * 60 * 1000;
    static constexpr qint64 kFirstRetryMs = 5000;
    // Ending takes at most this long (real time), however many channels and outboxes end
    // together: what is queued goes out until a second before, then the transfers still running
    // are abandoned, all at once, and let go within that second.
    static constexpr int kFlushMs = 5000;
    static constexpr int kLetGoMs = 1000;

    struct Options {
        PushClock clock;
        // One line for the status log (a message given up); called on a channel's thread.
        std::function<void(const QString&)> statusLine;
    };

    explicit PushOutbox(Options options);
    // Sends what is queued for up to kFlushMs (from BeginEnd, when that came first), then gives
    // up on the rest.
    ~PushOutbox();
    PushOutbox(const PushOutbox&) = delete;
    PushOutbox& operator=(const PushOutbox&) = delete;

    // The channels and rules in use from now on. A channel kept (same id) keeps its queue.
    void Configure(const std::vector<PushChannel>& channels, const OutboxRules& rules);
    // Any thread; returns at once. Each channel that carries the event gets it.
    void Post(const PushMessage& message);
    bool HasChannels() const;
    // How many messages have been given up on a channel since the outbox was made (any thread).
    qint64 GivenUp() const { return m_givenUp->load(); }

    // Starts the end without waiting: what is queued goes out until deadline (real time, less
    // kLetGoMs); what is posted meanwhile too. The destructor then waits for the rest of it.
    void BeginEnd(std::chrono::steady_clock::time_point deadline);
    // Ends several outboxes within one deadline, kFlushMs from now (or the earlier one given to
    // BeginEnd); afterwards they send nothing.
    static void EndTogether(std::span<PushOutbox* const> outboxes);
    static void EndTogether(std::initializer_list<PushOutbox*> outboxes);

    // The combined message of what quiet hours held (public for the tests).
    static PushMessage Combined(const std::vector<PushMessage>& held);

private:
    class Worker;
    Options m_options;
    OutboxRules m_rules;
    mutable std::mutex m_mutex;
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::optional<std::chrono::steady_clock::time_point> m_endDeadline;
    std::shared_ptr<std::atomic<qint64>> m_givenUp = std::make_shared<std::atomic<qint64>>(0);
};

} // namespace xy::push
