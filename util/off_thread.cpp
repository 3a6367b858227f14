#include "off_thread.h"

#include <system_error>
#include <thread>

namespace xy {

bool RunDetached(std::function<void()> work) {
    try {
        std::thread(std::move(work)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

namespace detail {

namespace {

// Shared by the caller and the worker: the context while it exists. The worker posts its
// hand-back under the lock, so the context cannot finish going away meanwhile; a call still
// pending when it does is dropped with it.
struct HandBack {
    std::mutex mutex;
    QObject* context = nullptr;
    QMetaObject::Connection watch;
};

} // namespace

bool RunWithHandBack(QObject* context, std::function<std::function<void()>()> work) {
    auto handBack = std::make_shared<HandBack>();
    handBack->context = context;
    // Direct: runs on the destroying thread, before the object's memory is freed.
    handBack->watch = QObject::connect(context, &QObject::destroyed, [handBack] {
        std::lock_guard lock(handBack->mutex);
        handBack->context = nullptr;
    });
    const bool started = RunDetached([handBack, work = std::move(work)] {
        std::function<void()> deliver = work();
        std::lock_guard lock(handBack->mutex);
        if (handBack->context == nullptr)
            return;
        QMetaObject::invokeMethod(
            handBack->context,
            [handBack, deliver = std::move(deliver)] {
                // Taking the lock orders the worker's writes before this read for every observer.
                { std::lock_guard lock(handBack->mutex); }
                QObject::disconnect(handBack->watch);
                deliver();
            },
            Qt::QueuedConnection);
    });
    if (!started)
        QObject::disconnect(handBack->watch);
    return started;
}

} // namespace detail

} // namespace xy
