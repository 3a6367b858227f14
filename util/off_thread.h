#pragma once

// The one way work leaves the window thread (besides the loops, the packet log file's writer and
// the statistics recorder, which own their threads and join them).
//
// A worker started here is never joined: the program ends without waiting for it, and a worker
// still running then finishes on its own. What it produces reaches only objects that still exist:
//
//   RunOffThread(this, [base, ids] { return DownloadAvatarLayers(base, ids); },
//                [this](std::array<Bytes, 9> layers) { Show(layers); });   // on this's thread
//
//   // On a loop's worker: the result, or nothing once the program is ending.
//   std::optional<Bytes> body = AwaitOffThread<Bytes>(stop, [url] { return PlainDownload(url); });
//
// Work that makes HTTP requests needs PrepareHttp() on the window thread before it starts.

#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace xy {

// Starts work on a thread of its own that nobody waits for. False when no thread could be had
// (work is then dropped without having run).
bool RunDetached(std::function<void()> work);

namespace detail {
// Runs work on a worker; the closure it returns is called on context's thread if context still
// exists by then, and dropped otherwise. Call on context's thread.
bool RunWithHandBack(QObject* context, std::function<std::function<void()>()> work);
} // namespace detail

// Runs work() on a worker and calls done(result) on context's thread, unless context has been
// destroyed by then: then nothing runs. Call on context's thread. False when no thread could be
// had.
template <typename Work, typename Done> bool RunOffThread(QObject* context, Work work, Done done) {
    return detail::RunWithHandBack(
        context,
        [work = std::move(work), done = std::move(done)]() mutable -> std::function<void()> {
            auto result = work();
            return [done = std::move(done), result = std::move(result)]() mutable {
                done(std::move(result));
            };
        });
}

// Runs work() on a worker and waits here for its result. Returns nothing when stop is requested
// first (the worker finishes on its own and its result is dropped) or no thread could be had.
template <typename Result>
std::optional<Result> AwaitOffThread(std::stop_token stop, std::function<Result()> work) {
    struct Box {
        std::mutex mutex;
        std::condition_variable_any ready;
        std::optional<Result> result;
    };
    auto box = std::make_shared<Box>();
    const bool started = RunDetached([box, work = std::move(work)] {
        Result result = work();
        {
            std::lock_guard lock(box->mutex);
            box->result = std::move(result);
        }
        box->ready.notify_all();
    });
    if (!started)
        return std::nullopt;
    std::unique_lock lock(box->mutex);
    if (!box->ready.wait(lock, stop, [&] { return box->result.has_value(); }))
        return std::nullopt;
    return std::move(box->result);
}

} // namespace xy
