/*
 * Moves logged packets into their window by polling: a timer that runs while the window shows asks
 * the log for the records after the last sequence number handed over. The window is created once
 * and kept when hidden, and its shownChanged signal switches the log's view state and the timer
 * together.
 */
#include "packet_log_controller.h"

#include "ui/main_window.h"
#include "ui/packet_log_window.h"
#include "util/delay.h"

#include <QAction>

namespace xy::controllers {

namespace {

constexpr int kRefreshMs = 200;

} // namespace

PacketLogController::PacketLogController(PacketLog& log, QObject* parent)
    : QObject(parent), m_log(log) {
    m_refresh.setInterval(ScaledMs(kRefreshMs));
    connect(&m_refresh, &QTimer::timeout, this, &PacketLogController::Refresh);
}

PacketLogController::~PacketLogController() {
    // The window is destroyed after this body and after the timer, so its signals are cut off
    // first: OnShownChanged would touch a dead timer. The log is therefore told here that the view
    // is closed.
    if (m_window) {
        disconnect(m_window.get(), nullptr, this, nullptr);
        m_log.SetViewOpen(false);
    }
}

void PacketLogController::AttachTo(ui::MainWindow& main) {
    QAction* action =
        main.AddToolAction(QStringLiteral("数据包"), QKeySequence(QStringLiteral("Ctrl+P")));
    connect(action, &QAction::triggered, this, &PacketLogController::Open);
}

void PacketLogController::Open() {
    if (!m_window) {
        m_window = std::make_unique<ui::PacketLogWindow>();
        connect(m_window.get(), &ui::PacketLogWindow::shownChanged, this,
                &PacketLogController::OnShownChanged);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void PacketLogController::OnShownChanged(bool shown) {
    m_log.SetViewOpen(shown);
    if (shown) {
        // Shows waiting records at once instead of after the first interval.
        Refresh();
        m_refresh.start();
    } else {
        m_refresh.stop();
    }
}

void PacketLogController::Refresh() {
    if (!m_window)
        return;
    const std::vector<PacketRecord> records = m_log.RecordsAfter(m_lastSequence);
    if (records.empty())
        return;
    // Relies on records in rising order: after 8, 9 and 10 the next look asks for those after 10,
    // so no row is added twice.
    m_lastSequence = records.back().sequence;
    QList<ui::PacketLogRow> rows;
    rows.reserve(static_cast<qsizetype>(records.size()));
    for (const PacketRecord& record : records)
        rows.append({record.direction == PacketDirection::ToServer, record.command,
                     QString::fromLatin1(PacketName(record.hex)),
                     QString::fromStdString(FormatPacketRecord(record))});
    m_window->AppendRows(rows);
}

} // namespace xy::controllers
