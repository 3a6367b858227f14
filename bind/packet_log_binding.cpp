#include "packet_log_binding.h"

#include "play/packet_log_controller.h"
#include "ui/main_window.h"
#include "ui/packet_log_window.h"

#include <QAction>

namespace xy::bind {

PacketLogBinding::PacketLogBinding(play::PacketLogController& lines, QObject* parent)
    : QObject(parent), m_lines(lines) {
    connect(&m_lines, &play::PacketLogController::recordsLogged, this, &PacketLogBinding::Append);
}

PacketLogBinding::~PacketLogBinding() {
    if (m_window) {
        disconnect(m_window.get(), nullptr, this, nullptr);
        m_lines.Watch(false);
    }
}

void PacketLogBinding::AttachTo(ui::MainWindow& main) {
    QAction* action =
        main.AddToolAction(QStringLiteral("数据包"), QKeySequence(QStringLiteral("Ctrl+P")));
    connect(action, &QAction::triggered, this, &PacketLogBinding::Open);
}

void PacketLogBinding::Open() {
    if (!m_window) {
        m_window = std::make_unique<ui::PacketLogWindow>();
        connect(m_window.get(), &ui::PacketLogWindow::shownChanged, &m_lines,
                &play::PacketLogController::Watch);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void PacketLogBinding::Refresh() {
    if (m_window)
        m_lines.Refresh();
}

void PacketLogBinding::Append(const std::vector<PacketRecord>& records) {
    if (!m_window)
        return;
    QList<ui::PacketLogRow> rows;
    rows.reserve(static_cast<qsizetype>(records.size()));
    for (const PacketRecord& record : records)
        rows.append({record.direction == PacketDirection::ToServer, record.command,
                     QString::fromLatin1(PacketName(record.hex)),
                     QString::fromStdString(FormatPacketRecord(record))});
    m_window->AppendRows(rows);
}

} // namespace xy::bind
