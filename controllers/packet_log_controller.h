#pragma once

// Connects the packet log to its window "数据包": the tools menu entry opens the window, and while
// it shows, the log keeps packets and the lines logged since the last look are handed to the
// window a few times a second, so the send and receive paths never touch a widget.

#include "net/packet_log.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>

namespace xy::ui {
class MainWindow;
class PacketLogWindow;
} // namespace xy::ui

namespace xy::controllers {

class PacketLogController : public QObject {
    Q_OBJECT
public:
    explicit PacketLogController(PacketLog& log, QObject* parent = nullptr);
    ~PacketLogController() override;

    // The entry "数据包" (Ctrl+P) in the main window's tools menu.
    void AttachTo(ui::MainWindow& main);

    // Shows the window, creating it the first time.
    void Open();
    // Null before the window was first opened.
    ui::PacketLogWindow* Window() const { return m_window.get(); }

    // Hands the lines logged since the last call to the window.
    void Refresh();

private:
    void OnShownChanged(bool shown);

    PacketLog& m_log;
    std::unique_ptr<ui::PacketLogWindow> m_window;
    QTimer m_refresh;
    std::uint64_t m_lastSequence = 0;
};

} // namespace xy::controllers
