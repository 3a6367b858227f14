#pragma once

// The packet log window "数据包": one line for every packet both ways, newest at the bottom, the
// last kMaxRows kept. The lines can be filtered by direction and by command, held back while
// paused, copied and saved to a file. A view only: the packet log hands it its lines.

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace xy::ui {

struct PacketLogRow {
    bool toServer = true;
    std::uint32_t command = 0;
    QString name; // the command's name
    QString line; // the whole line as the log writes it
};

class PacketLogWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxRows = 10000;

    explicit PacketLogWindow(QWidget* parent = nullptr);

    // New lines, oldest first; while paused they wait and appear on resuming.
    void AppendRows(const QList<PacketLogRow>& rows);

    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }

    // The lines the filters let through, top to bottom.
    QStringList ShownLines() const;
    // The selected lines among them, top to bottom.
    QStringList SelectedLines() const;
    // The selected lines onto the clipboard, one a line.
    void CopySelectedLines() const;
    // The shown lines, UTF-8, one a line; false when the file cannot be written.
    bool SaveShownLines(const QString& path) const;

    QComboBox* DirectionFilter() const { return m_direction; } // 全部 / 发送 / 接收
    QComboBox* CommandFilter() const { return m_command; }     // 全部命令, then each one seen
    QPushButton* PauseButton() const { return m_pause; }       // 暂停 / 继续
    QPushButton* CopyButton() const { return m_copy; }
    QPushButton* SaveButton() const { return m_save; }
    QListWidget* Lines() const { return m_lines; }

Q_SIGNALS:
    // The window was shown or hidden (closed).
    void shownChanged(bool shown);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void AddRows(const QList<PacketLogRow>& rows);
    void AddCommandChoice(std::uint32_t command, const QString& name);
    bool Passes(int row) const;
    void ApplyFilters();
    void UpdateCount();
    void AskAndSave();

    QComboBox* m_direction = nullptr;
    QComboBox* m_command = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_save = nullptr;
    QLabel* m_count = nullptr;
    QListWidget* m_lines = nullptr;
    bool m_paused = false;
    QList<PacketLogRow> m_held;
};

} // namespace xy::ui
