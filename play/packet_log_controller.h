#pragma once

// The packet log for whoever shows it: while watched, the log keeps packets and the records
// logged since the last look are handed on a few times a second, so the send and receive paths
// never wait for a view.
//
//   PacketLogController lines(ctx.packetLog);
//   connect(&lines, &PacketLogController::recordsLogged, view, &View::Append);
//   lines.Watch(true);   // the window shows

#include "net/packet_log.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <vector>

namespace xy::play {

class PacketLogController : public QObject {
    Q_OBJECT
public:
    explicit PacketLogController(PacketLog& log, QObject* parent = nullptr);
    // The log keeps nothing more for a view.
    ~PacketLogController() override;

    // Someone shows the lines (or no longer does).
    void Watch(bool shown);
    bool Watched() const { return m_watched; }
    // Hands on the records logged since the last call.
    void Refresh();

Q_SIGNALS:
    void recordsLogged(const std::vector<xy::PacketRecord>& records);

private:
    PacketLog& m_log;
    QTimer m_refresh;
    std::uint64_t m_lastSequence = 0;
    bool m_watched = false;
};

} // namespace xy::play
