#pragma once

// Lines a component reports from a thread of its own (the status log's lines, in the tests), with
// a wait for one of them that gives up after a time-out.

#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace xy::test {

class LogLines {
public:
    void Add(const QString& line) {
        {
            std::lock_guard lock(m_mutex);
            m_lines.append(line);
        }
        m_changed.notify_all();
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }
    QStringList Lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // Whether a line that starts with the text came within the time-out.
    bool WaitFor(const QString& start,
                 std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] {
            for (const QString& line : m_lines)
                if (line.startsWith(start))
                    return true;
            return false;
        });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_lines;
};

} // namespace xy::test
