/*
 * Keeps the lists of frames, writes, connections, web requests and events behind one mutex. Each
 * method takes the lock for its whole work, and the list readers return copies, so a caller can go
 * through a result while new entries arrive. Connections and web requests are added first and
 * completed later, by id and by index. Frames and writes are kept only while the switch for them
 * is on, and events are limited in number.
 */
#include "sim/record.h"

#include <algorithm>

namespace xy::sim::detail {

namespace {
constexpr std::size_t kMaxEvents = 5000;
}

void Record::KeepFrames(bool keep) {
    std::lock_guard lock(m_mutex);
    m_keepFrames = keep;
}

// The switch is read under the same lock that KeepFrames takes; turning it off leaves the frames
// already kept in place.
void Record::AddFrame(ZoneFrame frame) {
    std::lock_guard lock(m_mutex);
    if (m_keepFrames) {
        m_frames.push_back(std::move(frame));
    }
}

void Record::AddWrite(ZoneWrite write) {
    std::lock_guard lock(m_mutex);
    if (m_keepFrames) {
        m_writes.push_back(std::move(write));
    }
}

void Record::AddConnection(ZoneConnectionInfo info) {
    std::lock_guard lock(m_mutex);
    m_connections.push_back(std::move(info));
}

// The change runs while the mutex is held, so it must not call back into this record: the mutex is
// not recursive and the thread would deadlock. An unknown id changes nothing.
void Record::UpdateConnection(int id, const std::function<void(ZoneConnectionInfo&)>& change) {
    std::lock_guard lock(m_mutex);
    for (auto& info : m_connections) {
        if (info.id == id) {
            change(info);
        }
    }
}

std::size_t Record::AddWebRequest(WebRequest request) {
    std::lock_guard lock(m_mutex);
    m_web.push_back(std::move(request));
    return m_web.size() - 1;
}

void Record::SetWebStatus(std::size_t index, int status) {
    std::lock_guard lock(m_mutex);
    // Clear may have emptied the list since the index was handed out; an index past the end is
    // ignored.
    if (index < m_web.size()) {
        m_web[index].status = status;
    }
}

void Record::AddEvent(const QString& line) {
    std::lock_guard lock(m_mutex);
    m_events.push_back(line);
    // The new line goes in first, so the list reaches 5001 for a moment and then drops its oldest
    // entry.
    if (m_events.size() > kMaxEvents) {
        m_events.pop_front();
    }
}

void Record::CountBattleEnded() {
    std::lock_guard lock(m_mutex);
    ++m_battlesEnded;
}

// Connections stay, because open ones are still updated by id, and so does the switch for frames.
// Frame and web request indexes start at 0 again.
void Record::Clear() {
    std::lock_guard lock(m_mutex);
    m_frames.clear();
    m_writes.clear();
    m_web.clear();
    m_events.clear();
    m_battlesEnded = 0;
}

std::vector<ZoneFrame> Record::Frames() const {
    std::lock_guard lock(m_mutex);
    return m_frames;
}

std::size_t Record::FrameCount() const {
    std::lock_guard lock(m_mutex);
    return m_frames.size();
}

// Command 0 matches every frame. A caller that notes FrameCount first and passes it as fromIndex
// finds only frames that came later; a start past the end finds nothing.
std::optional<ZoneFrame> Record::FindFrame(std::uint32_t command, std::size_t fromIndex) const {
    std::lock_guard lock(m_mutex);
    for (std::size_t i = fromIndex; i < m_frames.size(); ++i) {
        if (command == 0 || m_frames[i].command == command) {
            return m_frames[i];
        }
    }
    return std::nullopt;
}

std::size_t Record::CountFrames(std::uint32_t command) const {
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(
        std::count_if(m_frames.begin(), m_frames.end(),
                      [&](const ZoneFrame& f) { return command == 0 || f.command == command; }));
}

std::vector<ZoneWrite> Record::Writes() const {
    std::lock_guard lock(m_mutex);
    return m_writes;
}

std::size_t Record::CountWrites(std::uint32_t command) const {
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(
        std::count_if(m_writes.begin(), m_writes.end(),
                      [&](const ZoneWrite& w) { return command == 0 || w.command == command; }));
}

std::vector<ZoneConnectionInfo> Record::Connections() const {
    std::lock_guard lock(m_mutex);
    return m_connections;
}

std::vector<WebRequest> Record::WebRequests() const {
    std::lock_guard lock(m_mutex);
    return m_web;
}

int Record::WebCallCount(const QByteArray& path) const {
    std::lock_guard lock(m_mutex);
    // Compares the path without its query, byte for byte.
    return static_cast<int>(std::count_if(m_web.begin(), m_web.end(),
                                          [&](const WebRequest& r) { return r.path == path; }));
}

int Record::BattlesEnded() const {
    std::lock_guard lock(m_mutex);
    return m_battlesEnded;
}

QStringList Record::Events() const {
    std::lock_guard lock(m_mutex);
    return QStringList(m_events.begin(), m_events.end());
}

} // namespace xy::sim::detail
