#include "end_program.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <mutex>
#include <utility>

namespace xy::app {
namespace {

std::mutex handlerMutex;
std::function<void(int)>& Handler() {
    static std::function<void(int)> handler;
    return handler;
}

void DefaultEnd(int exitCode) {
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() != app->thread()) {
        // A worker asks: the window thread ends its loops.
        QMetaObject::invokeMethod(
            app, [exitCode] { DefaultEnd(exitCode); }, Qt::QueuedConnection);
        return;
    }
    // exit() ends every event loop that runs now; when the main loop has not started yet, the
    // queued call ends it as soon as it does.
    QCoreApplication::exit(exitCode);
    if (QThread::currentThread()->loopLevel() == 0)
        QMetaObject::invokeMethod(
            app, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

} // namespace

void EndProgram(int exitCode) {
    std::function<void(int)> handler;
    {
        std::lock_guard lock(handlerMutex);
        handler = Handler();
    }
    if (handler)
        handler(exitCode);
    else
        DefaultEnd(exitCode);
}

void SetEndProgramHandler(std::function<void(int)> handler) {
    std::lock_guard lock(handlerMutex);
    Handler() = std::move(handler);
}

} // namespace xy::app
