#pragma once

// The request record through which one HTTP call travels to its worker thread and its answer
// comes back, and the wait of the calling thread. Internal to this library.
//
// The caller and the worker each hold a reference to the record, so a worker that finishes after
// its caller gave up still writes into a live record that nobody reads, and the record goes away
// with the last of the two.

#include "util/text.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class QObject;

namespace xy::detail {

inline constexpr const char* kRequestTag = "MissWho";
inline constexpr const char* kResponseTag = "MissWho_OK";

struct HttpRecord {
    std::mutex mutex;
    std::condition_variable finishedSignal;
    bool finished = false;              // the worker has ended, with or without an answer
    QObject* waiter = nullptr;          // wakes the caller while it waits in an event loop
    std::atomic<bool> abandoned{false}; // the caller has stopped waiting

    // "MissWho" and the request while the worker has not read it; "MissWho_OK" and the response
    // once it has answered.
    Text tag;
    Text url;
    Text method;
    Text proxy;
    Text user;
    Text password;
    Text headers;
    Bytes body;
    Text responseHeaders;
    Bytes responseBody;
};

// Writes an answer into the record, unless its caller has already given up on it.
void WriteResponse(HttpRecord& record, Text headers, Bytes body);

using HttpWorkerRoutine = void (*)(HttpRecord& record);

// Runs routine with the record on a thread of its own and waits until it has ended or the time
// has run out: on the thread of the Qt application with a local event loop, so windows, sockets
// and timers keep running meanwhile; on any other thread without one. Returns true when the
// worker ended in time; otherwise the record is marked abandoned and must not be read.
bool RunWorker(const std::shared_ptr<HttpRecord>& record, HttpWorkerRoutine routine,
               std::chrono::milliseconds timeout);

} // namespace xy::detail
