/*
 * Keeps a bounded list of packet lines and filters it by hiding rows, so a change of filter can
 * bring lines back. New rows go straight into the list or, while paused, into a holding list that
 * is added on resuming. Each list item carries its direction and command as data, which the
 * filters compare with the data of the chosen combo box entries. Copying and saving work on
 * visible rows only. The count label must be refreshed after each change of rows or filters.
 */
#include "packet_log_window.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace xy::ui {

namespace {

constexpr int kDirectionRole = Qt::UserRole;   // 1 to the server, 2 to the client
constexpr int kCommandRole = Qt::UserRole + 1; // the command code
// Command codes are unsigned 32-bit values widened to 64 bits, so -1 can never equal a real one.
constexpr int kAllCommands = -1;

// The same values serve as filter entries and as the direction stored in a line; a line itself
// never carries kBoth.
enum DirectionChoice { kBoth = 0, kToServer = 1, kToClient = 2 };

} // namespace

PacketLogWindow::PacketLogWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(u"PacketLogWindow"_s);
    setWindowTitle(u"数据包"_s);
    resize(900, 480);

    m_direction = new QComboBox(this);
    m_direction->setObjectName(u"方向"_s);
    m_direction->addItem(u"全部"_s, kBoth);
    m_direction->addItem(u"发送 C->S"_s, kToServer);
    m_direction->addItem(u"接收 S->C"_s, kToClient);
    m_command = new QComboBox(this);
    m_command->setObjectName(u"命令"_s);
    m_command->addItem(u"全部命令"_s, kAllCommands);
    m_command->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_pause = new QPushButton(u"暂停"_s, this);
    m_pause->setObjectName(u"暂停"_s);
    m_copy = new QPushButton(u"复制"_s, this);
    m_copy->setObjectName(u"复制"_s);
    m_save = new QPushButton(u"保存…"_s, this);
    m_save->setObjectName(u"保存"_s);
    m_count = new QLabel(this);

    m_lines = new QListWidget(this);
    m_lines->setObjectName(u"数据包列表"_s);
    m_lines->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets the view measure one row instead of each of up to 10000; it relies on all lines having
    // the same height.
    m_lines->setUniformItemSizes(true);
    m_lines->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_direction);
    bar->addWidget(m_command);
    bar->addWidget(m_pause);
    bar->addWidget(m_copy);
    bar->addWidget(m_save);
    bar->addStretch();
    bar->addWidget(m_count);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_lines);

    // Connected only after the combo boxes are filled: adding the first entry changes the current
    // index, and ApplyFilters() would then run before m_lines exists.
    connect(m_direction, &QComboBox::currentIndexChanged, this, [this] { ApplyFilters(); });
    connect(m_command, &QComboBox::currentIndexChanged, this, [this] { ApplyFilters(); });
    connect(m_pause, &QPushButton::clicked, this, [this] { SetPaused(!m_paused); });
    connect(m_copy, &QPushButton::clicked, this, [this] { CopySelectedLines(); });
    connect(m_save, &QPushButton::clicked, this, [this] { AskAndSave(); });
    UpdateCount();
}

void PacketLogWindow::AppendRows(const QList<PacketLogRow>& rows) {
    if (m_paused) {
        m_held.append(rows);
        // The holding list has the same limit as the window, so a long pause cannot grow it
        // without end. With 9990 rows held and 30 more arriving, the oldest 20 are dropped.
        if (m_held.size() > kMaxRows)
            m_held.erase(m_held.begin(), m_held.begin() + (m_held.size() - kMaxRows));
        return;
    }
    AddRows(rows);
}

void PacketLogWindow::SetPaused(bool paused) {
    if (paused == m_paused)
        return;
    m_paused = paused;
    m_pause->setText(paused ? u"继续"_s : u"暂停"_s);
    if (!paused) {
        // Takes the held rows out before adding them; clear() then puts the moved-from list into a
        // known empty state for the next pause.
        const QList<PacketLogRow> held = std::move(m_held);
        m_held.clear();
        AddRows(held);
    }
}

void PacketLogWindow::AddRows(const QList<PacketLogRow>& rows) {
    if (rows.isEmpty())
        return;
    QScrollBar* scroll = m_lines->verticalScrollBar();
    // Measured before rows are removed or added, because both change the scroll range. The view
    // follows new lines only if the user was already at the bottom.
    const bool atBottom = scroll->value() == scroll->maximum();
    // Only the newest kMaxRows stay: older lines go in one step before the new ones come.
    const qsizetype first = std::max<qsizetype>(0, rows.size() - kMaxRows);
    // With 9990 lines present and 30 new ones, 20 old lines go. A batch of 12000 skips its own
    // first 2000, and the surplus then equals the present count, so the whole list is replaced.
    const qsizetype surplus = m_lines->count() + (rows.size() - first) - kMaxRows;
    if (surplus > 0)
        m_lines->model()->removeRows(0, static_cast<int>(surplus));
    for (qsizetype i = first; i < rows.size(); ++i) {
        const PacketLogRow& row = rows[i];
        auto* item = new QListWidgetItem(row.line);
        item->setData(kDirectionRole, row.toServer ? kToServer : kToClient);
        item->setData(kCommandRole, static_cast<qint64>(row.command));
        m_lines->addItem(item);
        // A row can be hidden only once it is in the list, so the filter test follows addItem().
        m_lines->setRowHidden(m_lines->count() - 1, !Passes(m_lines->count() - 1));
        AddCommandChoice(row.command, row.name);
    }
    if (atBottom)
        m_lines->scrollToBottom();
    UpdateCount();
}

// Adds a command to the filter the first time it is seen. Entries stay even after the last line
// with that command has been dropped, so the user's choice does not vanish.
void PacketLogWindow::AddCommandChoice(std::uint32_t command, const QString& name) {
    const auto code = static_cast<qint64>(command);
    if (m_command->findData(code) >= 0)
        return;
    // toUpper() runs before the name is inserted, so only the hex digits are changed: 0x1a2b gives
    // "00001A2B" followed by the name as it was passed.
    m_command->addItem(u"%1 %2"_s.arg(command, 8, 16, QChar(u'0')).toUpper().arg(name), code);
}

// Both filters must agree. The row must exist, as the item is used without a null check.
bool PacketLogWindow::Passes(int row) const {
    const QListWidgetItem* item = m_lines->item(row);
    const int direction = m_direction->currentData().toInt();
    if (direction != kBoth && item->data(kDirectionRole).toInt() != direction)
        return false;
    const qint64 command = m_command->currentData().toLongLong();
    return command == kAllCommands || item->data(kCommandRole).toLongLong() == command;
}

void PacketLogWindow::ApplyFilters() {
    for (int row = 0; row < m_lines->count(); ++row)
        m_lines->setRowHidden(row, !Passes(row));
    UpdateCount();
}

void PacketLogWindow::UpdateCount() {
    int shown = 0;
    for (int row = 0; row < m_lines->count(); ++row)
        shown += m_lines->isRowHidden(row) ? 0 : 1;
    m_count->setText(u"显示 %1 / 共 %2 条"_s.arg(shown).arg(m_lines->count()));
}

QStringList PacketLogWindow::ShownLines() const {
    QStringList lines;
    for (int row = 0; row < m_lines->count(); ++row)
        if (!m_lines->isRowHidden(row))
            lines.append(m_lines->item(row)->text());
    return lines;
}

QStringList PacketLogWindow::SelectedLines() const {
    QStringList lines;
    // Walking the rows gives the lines from top to bottom, whatever order they were selected in. A
    // row can stay selected after a filter hides it, hence the second test.
    for (int row = 0; row < m_lines->count(); ++row) {
        const QListWidgetItem* item = m_lines->item(row);
        if (item->isSelected() && !m_lines->isRowHidden(row))
            lines.append(item->text());
    }
    return lines;
}

void PacketLogWindow::CopySelectedLines() const {
    const QStringList lines = SelectedLines();
    // With nothing selected the clipboard keeps what it had.
    if (!lines.isEmpty())
        QApplication::clipboard()->setText(lines.join(u'\n') + u'\n');
}

bool PacketLogWindow::SaveShownLines(const QString& path) const {
    // QSaveFile writes to a temporary file and replaces the target only in commit(). A failed
    // write makes commit() return false and leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString& line : ShownLines())
        file.write(line.toUtf8() + '\n');
    return file.commit();
}

void PacketLogWindow::AskAndSave() {
    const QString path =
        QFileDialog::getSaveFileName(this, u"保存数据包"_s, u"packets.txt"_s, u"文本 (*.txt)"_s);
    // The path is empty when the user cancels the dialog.
    if (!path.isEmpty())
        SaveShownLines(path);
}

// The base class handles the event first, then listeners are told; hideEvent() mirrors this, so
// they can follow whether the window is on screen.
void PacketLogWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Q_EMIT shownChanged(true);
}

void PacketLogWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    Q_EMIT shownChanged(false);
}

} // namespace xy::ui
