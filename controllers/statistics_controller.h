#pragma once

// The statistics of a logged-in account: the recorder that the loops, the bag lists and the zone
// session report to, and the window "统计" that the tools menu (Ctrl+T) opens. While the window
// shows, its figures are read again every two seconds of the game's clock. Window thread only.
//
//   auto stats = std::make_unique<StatisticsController>(ctx, log, StatsDatabasePath(root,
//   account)); stats->AttachZone(zone.Session()); stats->AttachPetBag(petBagController);
//   stats->AttachMainWindow(windows.Main());

#include "game/run_context.h"
#include "session/status_log.h"
#include "stats/stats_recorder.h"
#include "ui/statistics_window.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace xy {
class ZoneSession;
}

namespace xy::stats {
class StatsReader;
}

namespace xy::ui {
class MainWindow;
} // namespace xy::ui

namespace xy::controllers {

class PetBagController;

class StatisticsController : public QObject {
    Q_OBJECT
public:
    inline static constexpr int kRefreshMs = 2000;

    // Starts recording into the database at path; the loops of ctx report to it from now on.
    StatisticsController(RunContext& ctx, StatusLog& log, const QString& databasePath,
                         QObject* parent = nullptr);
    // The loops stop reporting, then what is queued is written.
    ~StatisticsController() override;

    void AttachZone(ZoneSession& zone);
    void AttachPetBag(PetBagController& petBag);
    // Adds "统计" (Ctrl+T) to the main window's tools menu.
    void AttachMainWindow(ui::MainWindow* main);

    // Opens the window (or raises it) with fresh figures.
    void OpenWindow();
    // Reads the figures again into the window, when it shows.
    void Refresh();
    // This session's figures and the first pet's way to its next level, read now.
    stats::StatsSummary SessionSummary();
    // Everything the window shows (this session's and today's figures, the plots), read now.
    stats::StatsSummary Figures();
    // Writes the figures the window shows; false when the file cannot be written, with the reason
    // in error.
    bool ExportCsv(const QString& path, QString* error = nullptr);
    // Exports to the path and says in the window (and, when it failed, in the status log) how it
    // went.
    void ExportTo(const QString& path);

    ui::StatisticsWindow* Window() const { return m_window; }
    stats::StatsRecorder& Recorder() { return m_recorder; }

private:
    void AskForExport();

    RunContext& m_ctx;
    StatusLog& m_log;
    stats::StatsRecorder m_recorder;
    std::unique_ptr<stats::StatsReader> m_reader; // made when the window first opens
    QPointer<ui::StatisticsWindow> m_window;
    QTimer m_refresh;
};

} // namespace xy::controllers
