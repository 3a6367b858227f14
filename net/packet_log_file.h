#pragma once

// The --packet-log file: the packet log's lines, written by a thread of its own so that the thread
// that logs a packet never waits for the disk or a pipe. Every batch of lines is handed to the
// system once written, so the file is never more than a moment behind.
//
// Nothing here blocks the window thread: a FIFO that nobody reads yet is opened by the writer
// once a reader comes, the queue holds at most kQueueLimit lines (more are dropped and counted),
// and the end waits for the writer at most kCloseWait. A write that fails (a full disk, /dev/full,
// a reader gone) is reported once with the count of lines lost, and again when writing works.

#include "net/packet_log.h"
#include "util/queued_writer.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace xy {

class PacketLogFile : public PacketLineSink {
public:
    static constexpr std::size_t kQueueLimit = 10'000;
    static constexpr std::chrono::milliseconds kCloseWait{1000};
    // Told what became of the writes, from the writer's thread; not after the destructor.
    using Report = std::function<void(const QString& line)>;

    // Creates or truncates the file without waiting for a reader; IsOpen tells whether that
    // worked.
    explicit PacketLogFile(const QString& path, Report report = {},
                           std::size_t queueLimit = kQueueLimit);
    // Writes what is queued and closes the file, or leaves a writer that cannot write after
    // kCloseWait to end on its own.
    ~PacketLogFile() override;

    PacketLogFile(const PacketLogFile&) = delete;
    PacketLogFile& operator=(const PacketLogFile&) = delete;

    // False when the file cannot be made at all (a missing or unwritable folder).
    bool IsOpen() const { return m_writer != nullptr; }

    // Queues one line; a newline is added.
    void WriteLine(std::string line) override;
    // Returns once every line queued before the call is written (or lost); false when the time
    // ran out first.
    bool Flush(std::chrono::milliseconds timeout = std::chrono::milliseconds::max());
    // Lines dropped so far because the queue was full.
    std::uint64_t Dropped() const;

private:
    struct Output;

    std::shared_ptr<Output> m_output; // shared with a writer that may outlive this
    std::unique_ptr<QueuedWriter<std::string>> m_writer;
};

} // namespace xy
