#pragma once

// The simulator's record: everything the zone side received and sent and every HTTP request, with
// steady_clock time stamps. Written on the simulator's thread, read from any thread.

#include "sim/sim_types.h"

#include <QStringList>

#include <deque>
#include <mutex>

namespace xy::sim::detail {

class Record {
public:
    // false: frames and writes are not kept (long runs); everything else is.
    void KeepFrames(bool keep);
    void AddFrame(ZoneFrame frame);
    void AddWrite(ZoneWrite write);
    void AddConnection(ZoneConnectionInfo info);
    void UpdateConnection(int id, const std::function<void(ZoneConnectionInfo&)>& change);
    // Returns the index of the request, for SetWebStatus.
    std::size_t AddWebRequest(WebRequest request);
    void SetWebStatus(std::size_t index, int status);
    void AddEvent(const QString& line);
    void CountBattleEnded();
    void Clear();

    std::vector<ZoneFrame> Frames() const;
    std::size_t FrameCount() const;
    std::optional<ZoneFrame> FindFrame(std::uint32_t command, std::size_t fromIndex) const;
    std::size_t CountFrames(std::uint32_t command) const;
    std::vector<ZoneWrite> Writes() const;
    std::size_t CountWrites(std::uint32_t command) const;
    std::vector<ZoneConnectionInfo> Connections() const;
    std::vector<WebRequest> WebRequests() const;
    int WebCallCount(const QByteArray& path) const;
    int BattlesEnded() const;
    QStringList Events() const;

private:
    mutable std::mutex m_mutex;
    bool m_keepFrames = true;
    std::vector<ZoneFrame> m_frames;
    std::vector<ZoneWrite> m_writes;
    std::vector<ZoneConnectionInfo> m_connections;
    std::vector<WebRequest> m_web;
    std::deque<QString> m_events; // the newest ones; dropping the oldest costs nothing
    int m_battlesEnded = 0;
};

} // namespace xy::sim::detail
