#include "push_outbox.h"

#include "push/push_delivery.h"
#include "util/delay.h"
#include "util/time_of_day.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <thread>

namespace xy::push {

bool QuietHours::Contains(const QTime& time) const {
    if (!Active())
        return false;
    if (*from < *to)
        return time >= *from && time < *to;
    return time >= *from || time < *to; // over midnight
}

namespace {

QDateTime At(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms);
}

// The next moment after nowMs when the quiet hours end.
qint64 QuietEnd(const QuietHours& quiet, qint64 nowMs) {
    return TimeOfDayAfter(At(nowMs), *quiet.to).toMSecsSinceEpoch();
}

QString FoldKey(const PushMessage& message) {
    return message.event + u'\x1f' + message.reason + u'\x1f' + message.account;
}

} // namespace

PushMessage PushOutbox::Combined(const std::vector<PushMessage>& held) {
    if (held.size() == 1)
        return held.front();
    PushMessage combined;
    combined.event = QStringLiteral("quiet-hours");
    combined.account = held.front().account;
    combined.folder = held.front().folder;
    combined.time = held.back().time;
    combined.title = QStringLiteral("免打扰时段的 %1 条消息").arg(held.size());
    QStringList lines;
    QJsonArray each;
    for (const PushMessage& message : held) {
        lines.append(
            QStringLiteral("%1 %2：%3")
                .arg(message.time.toString(QStringLiteral("HH:mm")), message.title, message.text));
        each.append(MessageJson(message));
        if (message.account != combined.account)
            combined.account.clear();
    }
    combined.text = lines.join(u'\n');
    combined.figures = each;
    return combined;
}

class PushOutbox::Worker {
public:
    Worker(PushChannel channel, const OutboxRules& rules, const Options& options,
           std::shared_ptr<std::atomic<qint64>> givenUp)
        : m_channel(std::move(channel)), m_rules(rules), m_options(options),
          m_givenUp(std::move(givenUp)) {
        m_thread = std::thread([this] { Run(); });
    }

    ~Worker() { Stop(); }

    const PushChannel& Channel() const { return m_channel; }

    void Post(const PushMessage& message) {
        {
            std::lock_guard lock(m_mutex);
            Accept(message, Now());
        }
        m_wake.notify_all();
    }

    // Sends what is due now and what waits only for its time, until deadline (real time).
    void Flush(std::chrono::steady_clock::time_point deadline) {
        {
            std::lock_guard lock(m_mutex);
            m_flushing = true;
            m_flushDeadline = deadline;
        }
        m_wake.notify_all();
    }

    // Until the run has ended (after a flush: all sent or given up), or deadline (real time).
    void WaitUntilDone(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(m_mutex);
        m_doneChanged.wait_until(lock, deadline, [this] { return m_done; });
    }

    // Ends the run now: a transfer in progress lets go within a second. Returns at once.
    void Abandon() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_abandoned.store(true);
        m_wake.notify_all();
    }

    void Stop() {
        if (!m_thread.joinable())
            return;
        Abandon();
        m_thread.join();
    }

    void Wake() { m_wake.notify_all(); }

    void TakeQueueOf(Worker& old) {
        std::scoped_lock lock(m_mutex, old.m_mutex);
        for (Pending& pending : old.m_queue)
            m_queue.push_back(std::move(pending));
        for (PushMessage& message : old.m_held)
            m_held.push_back(std::move(message));
        m_folds.merge(old.m_folds);
        old.m_queue.clear();
        old.m_held.clear();
    }

private:
    struct Pending {
        PushMessage message;
        qint64 firstTryMs = 0;
        qint64 nextTryMs = 0;
        qint64 waitMs = kFirstRetryMs;
    };
    struct Fold {
        qint64 endMs = 0;
        int count = 1;
        PushMessage latest;
    };

    qint64 Now() const { return m_options.clock(); }

    void Accept(const PushMessage& message, qint64 now) {
        if (message.event != u"test") {
            const QString key = FoldKey(message);
            auto fold = m_folds.find(key);
            if (fold != m_folds.end() && now < fold->second.endMs) {
                ++fold->second.count;
                fold->second.latest = message;
                return;
            }
            // A busy channel may not have released the fold whose ten minutes are over: its
            // repeats go out before the new fold starts.
            if (fold != m_folds.end())
                AdmitRepeats(fold->second, now);
            m_folds[key] = Fold{now + kFoldMs, 1, message};
        }
        Admit(message, now);
    }

    void Admit(const PushMessage& message, qint64 now) {
        const bool urgent = message.event == u"sign-in-needed" || message.event == u"test";
        if (!urgent && m_rules.quiet.Contains(At(now).time())) {
            m_held.push_back(message);
            return;
        }
        m_queue.push_back(Pending{message, now, now});
    }

    // The one message that counts a fold's repeats (none when it had none). Under the lock.
    void AdmitRepeats(const Fold& fold, qint64 now) {
        if (fold.count < 2)
            return;
        PushMessage folded = fold.latest;
        folded.title += QStringLiteral(" ×%1").arg(fold.count);
        folded.text += QStringLiteral("（10 分钟内共 %1 次）").arg(fold.count);
        Admit(folded, now);
    }

    // Folds whose 10 minutes are over, and quiet hours that ended. Under the lock.
    void Release(qint64 now) {
        for (auto it = m_folds.begin(); it != m_folds.end();) {
            if (now < it->second.endMs && !m_flushing) {
                ++it;
                continue;
            }
            AdmitRepeats(it->second, now);
            it = m_folds.erase(it);
        }
        if (!m_held.empty() && (m_flushing || !m_rules.quiet.Contains(At(now).time()))) {
            m_queue.push_back(Pending{Combined(m_held), now, now});
            m_held.clear();
        }
    }

    qint64 NextWake(qint64 now) const {
        qint64 wake = now + 60'000; // the quiet hours may have begun or ended meanwhile
        for (const auto& [key, fold] : m_folds)
            if (fold.count > 1)
                wake = std::min(wake, fold.endMs);
        if (!m_held.empty() && m_rules.quiet.Active())
            wake = std::min(wake, QuietEnd(m_rules.quiet, now));
        if (!m_queue.empty())
            wake = std::min(wake, m_queue.front().nextTryMs);
        return std::max(wake, now + 1);
    }

    void Run() {
        std::unique_lock lock(m_mutex);
        RunUntilEnd(lock);
        m_done = true;
        m_doneChanged.notify_all();
    }

    void RunUntilEnd(std::unique_lock<std::mutex>& lock) {
        while (!m_stop) {
            const qint64 now = Now();
            Release(now);
            if (m_flushing && std::chrono::steady_clock::now() >= m_flushDeadline)
                break;
            if (!m_queue.empty() && (m_queue.front().nextTryMs <= now || m_flushing)) {
                const PushMessage message = m_queue.front().message;
                lock.unlock();
                const DeliveryResult result =
                    Deliver(m_channel, message, m_rules.network, m_abandoned,
                            QDateTime::currentMSecsSinceEpoch());
                lock.lock();
                if (m_stop)
                    break; // abandoned: a worker that takes over sends it again
                Settle(result, Now());
                continue;
            }
            if (m_flushing && m_queue.empty())
                break;
            // At most a minute of the game's clock (NextWake), in real time.
            const int waitMs = static_cast<int>(NextWake(now) - now);
            m_wake.wait_for(lock, std::min<std::chrono::nanoseconds>(ScaledDuration(waitMs),
                                                                     std::chrono::hours(1)));
        }
    }

    // After a try of the first message. Under the lock.
    void Settle(const DeliveryResult& result, qint64 now) {
        Pending& pending = m_queue.front();
        if (result.delivered) {
            m_queue.pop_front();
            return;
        }
        const bool tooLate = now + pending.waitMs - pending.firstTryMs > kRetryLimitMs;
        if (!result.worthRetrying || tooLate || m_flushing) {
            m_givenUp->fetch_add(1);
            if (m_options.statusLine)
                m_options.statusLine(QStringLiteral("推送“%1”到%2未能送达，已放弃：%3")
                                         .arg(pending.message.title,
                                              QString::fromUtf8(PresetOf(m_channel.kind).label),
                                              result.summary));
            m_queue.pop_front();
            return;
        }
        pending.nextTryMs = now + pending.waitMs;
        pending.waitMs *= 2;
    }

    PushChannel m_channel;
    OutboxRules m_rules;
    Options m_options;
    std::shared_ptr<std::atomic<qint64>> m_givenUp;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_doneChanged;
    std::deque<Pending> m_queue;
    std::vector<PushMessage> m_held;
    std::map<QString, Fold> m_folds;
    bool m_stop = false;
    bool m_flushing = false;
    bool m_done = false; // the run is over: nothing more goes out
    std::chrono::steady_clock::time_point m_flushDeadline;
    std::atomic<bool> m_abandoned{false};
    std::thread m_thread;
};

PushOutbox::PushOutbox(Options options) : m_options(std::move(options)) {
    if (!m_options.clock)
        m_options.clock = [] { return QDateTime::currentMSecsSinceEpoch(); };
}

PushOutbox::~PushOutbox() {
    EndTogether({this});
}

void PushOutbox::BeginEnd(std::chrono::steady_clock::time_point deadline) {
    std::lock_guard lock(m_mutex);
    if (m_endDeadline)
        return;
    m_endDeadline = deadline;
    for (const auto& worker : m_workers)
        worker->Flush(deadline - std::chrono::milliseconds(kLetGoMs));
}

void PushOutbox::EndTogether(std::initializer_list<PushOutbox*> outboxes) {
    EndTogether(std::span<PushOutbox* const>(outboxes.begin(), outboxes.size()));
}

void PushOutbox::EndTogether(std::span<PushOutbox* const> outboxes) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFlushMs);
    std::vector<std::unique_ptr<Worker>> workers;
    auto sendsUntil = deadline - std::chrono::milliseconds(kLetGoMs);
    for (PushOutbox* outbox : outboxes) {
        outbox->BeginEnd(deadline);
        std::lock_guard lock(outbox->m_mutex);
        sendsUntil =
            std::min(sendsUntil, *outbox->m_endDeadline - std::chrono::milliseconds(kLetGoMs));
        for (auto& worker : outbox->m_workers)
            workers.push_back(std::move(worker));
        outbox->m_workers.clear();
    }
    // Not "nothing queued": a worker still asleep has not yet moved its folded repeats and held
    // messages into its queue. Each run ends by itself once its flush is through.
    for (const auto& worker : workers)
        worker->WaitUntilDone(sendsUntil);
    // Every channel lets go at once, so a stalled service costs the end its second only once.
    for (const auto& worker : workers)
        worker->Abandon();
    workers.clear();
}

void PushOutbox::Configure(const std::vector<PushChannel>& channels, const OutboxRules& rules) {
    std::lock_guard lock(m_mutex);
    std::vector<std::unique_ptr<Worker>> old = std::move(m_workers);
    m_workers.clear();
    m_rules = rules;
    for (const PushChannel& channel : channels) {
        auto worker = std::make_unique<Worker>(channel, rules, m_options, m_givenUp);
        for (const auto& previous : old) {
            if (previous && previous->Channel().id == channel.id) {
                previous->Stop();
                worker->TakeQueueOf(*previous);
                worker->Wake(); // for what it took over
            }
        }
        if (m_endDeadline)
            worker->Flush(*m_endDeadline - std::chrono::milliseconds(kLetGoMs));
        m_workers.push_back(std::move(worker));
    }
}

void PushOutbox::Post(const PushMessage& message) {
    std::lock_guard lock(m_mutex);
    for (const auto& worker : m_workers)
        if (Carries(worker->Channel().events, message.event, m_rules.levelUp))
            worker->Post(message);
}

bool PushOutbox::HasChannels() const {
    std::lock_guard lock(m_mutex);
    return !m_workers.empty();
}

} // namespace xy::push
