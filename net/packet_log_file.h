#pragma once

// The --packet-log file: the packet log's lines, written by a thread of its own so that the thread
// that logs a packet never waits for the disk. Every batch of lines is flushed once written, so
// the file is never more than a moment behind; the destructor writes what is queued and closes it.

#include "net/packet_log.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace xy {

class PacketLogFile : public PacketLineSink {
public:
    // Creates or truncates the file; IsOpen tells whether that worked.
    explicit PacketLogFile(const QString& path);
    ~PacketLogFile() override;

    PacketLogFile(const PacketLogFile&) = delete;
    PacketLogFile& operator=(const PacketLogFile&) = delete;

    bool IsOpen() const { return m_file != nullptr; }

    // Queues one line; a newline is added.
    void WriteLine(std::string line) override;
    // Returns once every line queued before the call is written and flushed.
    void Flush();

private:
    void Run();

    std::FILE* m_file = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_queue;
    std::uint64_t m_queued = 0;  // lines queued so far
    std::uint64_t m_flushed = 0; // lines written and flushed so far
    bool m_stopping = false;
    std::thread m_writer;
};

} // namespace xy
