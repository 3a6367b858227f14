#include "http_record.h"

#include "util/off_thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace xy::detail {

namespace {

bool OnApplicationThread() {
    const auto* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

// Wakes the caller's event loop from the worker. The posted event is made on the worker and freed
// on the caller's thread; taking the record's lock in the handler, before Qt frees the event,
// orders the two for every observer (the worker posts it under that lock).
class Waker : public QObject {
public:
    Waker(HttpRecord& record, QEventLoop& loop) : m_record(record), m_loop(loop) {}

    static QEvent::Type WakeType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() != WakeType())
            return QObject::event(e);
        { std::lock_guard lock(m_record.mutex); }
        m_loop.quit();
        return true;
    }

private:
    HttpRecord& m_record;
    QEventLoop& m_loop;
};

void FinishRecord(HttpRecord& record) {
    std::lock_guard lock(record.mutex);
    record.finished = true;
    record.finishedSignal.notify_all();
    // Posted under the lock: the caller clears waiter under the same lock before the waker goes
    // away, and destroying the waker discards an event still pending for it.
    if (record.waiter != nullptr)
        QCoreApplication::postEvent(record.waiter, new QEvent(Waker::WakeType()));
}

bool WaitWithEvents(HttpRecord& record, std::chrono::steady_clock::time_point deadline) {
    QEventLoop loop;
    Waker waker(record, loop);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    bool timerFired = false;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timerFired = true;
        loop.quit();
    });
    {
        std::lock_guard lock(record.mutex);
        if (record.finished)
            return true;
        record.waiter = &waker;
    }
    bool finished = false;
    for (;;) {
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds::zero())
            break;
        // Round up: the time-out may come on its millisecond, never before it.
        constexpr std::chrono::milliseconds kLongestTimer{std::numeric_limits<int>::max()};
        timerFired = false;
        timer.start(std::min(std::chrono::ceil<std::chrono::milliseconds>(left), kLongestTimer));
        loop.exec();
        {
            std::lock_guard lock(record.mutex);
            finished = record.finished;
        }
        if (finished || !timerFired)
            break; // answered, or the application is quitting and has ended every event loop
    }
    std::lock_guard lock(record.mutex);
    record.waiter = nullptr;
    return record.finished;
}

bool WaitWithoutEvents(HttpRecord& record, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(record.mutex);
    return record.finishedSignal.wait_until(lock, deadline, [&] { return record.finished; });
}

} // namespace

void WriteResponse(HttpRecord& record, Text headers, Bytes body) {
    std::lock_guard lock(record.mutex);
    if (record.abandoned.load())
        return;
    record.tag = kResponseTag;
    record.responseHeaders = std::move(headers);
    record.responseBody = std::move(body);
}

bool RunWorker(const std::shared_ptr<HttpRecord>& record, HttpWorkerRoutine routine,
               std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The worker holds its own reference to the record, so the record outlives a caller that
    // stops waiting.
    const bool started = RunDetached([record, routine] {
        try {
            routine(*record);
        } catch (...) {
            // A failed worker is a request without an answer.
        }
        FinishRecord(*record);
    });
    if (!started)
        return false; // no thread: the call fails at once
    const bool finished = OnApplicationThread() ? WaitWithEvents(*record, deadline)
                                                : WaitWithoutEvents(*record, deadline);
    if (!finished) {
        std::lock_guard lock(record->mutex);
        record->abandoned.store(true);
    }
    return finished;
}

} // namespace xy::detail
