#include "packet_log_file.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace xy {

// What the writer's thread uses: it may go on after the file's owner is gone.
struct PacketLogFile::Output {
    QByteArray path;
    int fd = -1;
    bool failing = false;
    bool dropping = false;  // the last batch came with dropped lines
    std::uint64_t lost = 0; // lines lost and not yet reported as such

    std::mutex reportMutex;
    Report report;

    void Say(const QString& line) {
        std::lock_guard lock(reportMutex);
        if (report)
            report(line);
    }

    // On the writer's thread: a FIFO that had no reader is opened now, waiting for one.
    void Open() {
        // A reader that went away gives the write EPIPE instead of ending the program.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        if (fd < 0)
            fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    }

    // Every byte, or the reason it could not be written.
    int WriteAll(const std::string& bytes) const {
        if (fd < 0)
            return EBADF;
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n < 0 ? errno : ENOSPC;
            done += static_cast<std::size_t>(n);
        }
        return 0;
    }

    WriteVerdict Write(QueuedWriter<std::string>::Batch& batch) {
        std::string bytes;
        for (const std::string& line : batch.items)
            bytes += line;
        // Once for each spell of a full queue.
        if (batch.dropped > 0 && !dropping && !failing)
            Say(QStringLiteral("数据包日志来不及写，丢弃了 %1 行").arg(batch.dropped));
        dropping = batch.dropped > 0;
        lost += batch.dropped;
        const int error = WriteAll(bytes);
        if (error != 0) {
            lost += batch.items.size();
            if (!failing)
                Say(QStringLiteral("数据包日志写入失败（%1），已丢失 %2 行")
                        .arg(QString::fromLocal8Bit(std::strerror(error)))
                        .arg(lost));
            failing = true;
        } else if (failing) {
            Say(QStringLiteral("数据包日志恢复写入，期间丢失 %1 行").arg(lost));
            failing = false;
            lost = 0;
        } else {
            lost = 0;
        }
        return WriteVerdict::Done();
    }

    void Close() {
        if (failing)
            Say(QStringLiteral("数据包日志写入失败，共丢失 %1 行").arg(lost));
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

PacketLogFile::PacketLogFile(const QString& path, Report report, std::size_t queueLimit)
    : m_output(std::make_shared<Output>()) {
    m_output->path = QFile::encodeName(path);
    m_output->report = std::move(report);
    // Without O_NONBLOCK a FIFO with no reader would hold up the caller until one comes.
    const int fd = ::open(m_output->path.constData(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        m_output->fd = fd;
    } else if (errno != ENXIO) {
        return; // ENXIO: a FIFO without a reader yet, which the writer opens
    }
    m_writer = std::make_unique<QueuedWriter<std::string>>(
        queueLimit, QueuedWriter<std::string>::Hooks{
                        .begin = [output = m_output] { output->Open(); },
                        .write = [output = m_output](auto& batch) { return output->Write(batch); },
                        .end = [output = m_output] { output->Close(); }});
}

PacketLogFile::~PacketLogFile() {
    if (m_writer && !m_writer->Close(kCloseWait))
        m_output->Say(
            QStringLiteral("数据包日志 1 秒内未能写完，未写的行已放弃（队列满时共丢弃 %1 行）")
                .arg(m_writer->Dropped()));
    std::lock_guard lock(m_output->reportMutex);
    m_output->report = nullptr;
}

void PacketLogFile::WriteLine(std::string line) {
    if (!m_writer)
        return;
    line += '\n';
    m_writer->Push(std::move(line));
}

bool PacketLogFile::Flush(std::chrono::milliseconds timeout) {
    return !m_writer || m_writer->Flush(timeout);
}

std::uint64_t PacketLogFile::Dropped() const {
    return m_writer ? m_writer->Dropped() : 0;
}

} // namespace xy
