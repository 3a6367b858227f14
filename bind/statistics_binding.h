#pragma once

// The window "统计" over play's StatisticsController: the tools menu's entry (Ctrl+T) opens it
// with fresh figures, which are read again every two seconds of the game's clock while it shows;
// its export asks for a file and shows how the export went.
//
//   StatisticsBinding view(statistics);
//   view.AttachMainWindow(windows.Main());

#include "ui/statistics_window.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace xy::play {
class StatisticsController;
}

namespace xy::ui {
class MainWindow;
}

namespace xy::bind {

class StatisticsBinding : public QObject {
    Q_OBJECT
public:
    inline static constexpr int kRefreshMs = 2000;

    // statistics must outlive this binding, which closes the window when it goes.
    explicit StatisticsBinding(play::StatisticsController& statistics, QObject* parent = nullptr);
    ~StatisticsBinding() override;

    // Adds "统计" (Ctrl+T) to the main window's tools menu.
    void AttachMainWindow(ui::MainWindow* main);

    // Opens the window (or raises it) with fresh figures.
    void OpenWindow();
    // Reads the figures again into the window, when it shows.
    void Refresh();

    ui::StatisticsWindow* Window() const { return m_window; }

private:
    void AskForExport();

    play::StatisticsController& m_statistics;
    QPointer<ui::StatisticsWindow> m_window;
    QTimer m_refresh;
};

} // namespace xy::bind
