/*
 * Polls the log on a timer while watched and emits new records in batches; the last sequence
 * number outlives Watch(false), so watching again resumes after it.
 */
#include "packet_log_controller.h"

#include "util/delay.h"

namespace xy::play {

namespace {

constexpr int kRefreshMs = 200;

} // namespace

PacketLogController::PacketLogController(PacketLog& log, QObject* parent)
    : QObject(parent), m_log(log) {
    m_refresh.setInterval(ScaledMs(kRefreshMs));
    connect(&m_refresh, &QTimer::timeout, this, &PacketLogController::Refresh);
}

PacketLogController::~PacketLogController() {
    if (m_watched)
        m_log.SetViewOpen(false);
}

void PacketLogController::Watch(bool shown) {
    m_watched = shown;
    m_log.SetViewOpen(shown);
    if (shown) {
        // Shows waiting records at once, not one interval later.
        Refresh();
        m_refresh.start();
    } else {
        m_refresh.stop();
    }
}

void PacketLogController::Refresh() {
    const std::vector<PacketRecord> records = m_log.RecordsAfter(m_lastSequence);
    if (records.empty())
        return;
    // Moved on before the emit, so a slot calling Refresh gets no record twice.
    m_lastSequence = records.back().sequence;
    Q_EMIT recordsLogged(records);
}

} // namespace xy::play
