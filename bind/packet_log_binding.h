#pragma once

// The window "数据包" over play's PacketLogController: the tools menu's entry (Ctrl+P) opens it,
// the controller is watched while it shows, and the records it hands on become the window's rows.

#include <QObject>

#include <memory>
#include <vector>

namespace xy {
struct PacketRecord;
}

namespace xy::play {
class PacketLogController;
}

namespace xy::ui {
class MainWindow;
class PacketLogWindow;
} // namespace xy::ui

namespace xy::bind {

class PacketLogBinding : public QObject {
    Q_OBJECT
public:
    // lines must outlive this binding.
    explicit PacketLogBinding(play::PacketLogController& lines, QObject* parent = nullptr);
    ~PacketLogBinding() override;

    // The entry "数据包" (Ctrl+P) in the main window's tools menu.
    void AttachTo(ui::MainWindow& main);

    // Shows the window, creating it the first time.
    void Open();
    // Null before the window was first opened.
    ui::PacketLogWindow* Window() const { return m_window.get(); }

    // Hands the lines logged since the last call to the window.
    void Refresh();

private:
    void Append(const std::vector<PacketRecord>& records);

    play::PacketLogController& m_lines;
    std::unique_ptr<ui::PacketLogWindow> m_window;
};

} // namespace xy::bind
