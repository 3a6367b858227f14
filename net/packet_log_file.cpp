#include "packet_log_file.h"

#include <QFile>

namespace xy {

PacketLogFile::PacketLogFile(const QString& path) {
    m_file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (m_file != nullptr)
        m_writer = std::thread([this] { Run(); });
}

PacketLogFile::~PacketLogFile() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_writer.joinable())
        m_writer.join();
    if (m_file != nullptr)
        std::fclose(m_file);
}

void PacketLogFile::WriteLine(std::string line) {
    if (m_file == nullptr)
        return;
    line += '\n';
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(line));
        ++m_queued;
    }
    m_changed.notify_all();
}

void PacketLogFile::Flush() {
    std::unique_lock lock(m_mutex);
    const std::uint64_t target = m_queued;
    m_changed.wait(lock, [&] { return m_flushed >= target || m_file == nullptr; });
}

void PacketLogFile::Run() {
    std::vector<std::string> batch;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty() && m_stopping)
            return;
        batch.swap(m_queue);
        lock.unlock();
        for (const std::string& line : batch)
            std::fwrite(line.data(), 1, line.size(), m_file);
        std::fflush(m_file);
        const auto written = batch.size();
        batch.clear();
        lock.lock();
        m_flushed += written;
        m_changed.notify_all();
    }
}

} // namespace xy
