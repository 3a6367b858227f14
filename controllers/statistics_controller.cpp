/*
 * Records what happens in a session and shows it as figures. Loops report through the recorder
 * pointer in the run context, while the zone session and the pet bag report through signals; the
 * recorder writes to a database. A separate reader opens the same database for the window, the
 * session summary and the CSV export, so these show only what has been written by then. A timer
 * repeats the reading while the window is visible. On destruction the pointer in the context is
 * cleared before anything is taken down.
 */
#include "statistics_controller.h"

#include "controllers/pet_bag_controller.h"
#include "session/zone_session.h"
#include "stats/figure_rows.h"
#include "stats/stats_reader.h"
#include "ui/main_window.h"
#include "ui/statistics_window.h"
#include "util/delay.h"
#include "util/gbk.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace xy::controllers {

// The recorder's log callback holds a reference to log, so the log must outlive this controller.
StatisticsController::StatisticsController(RunContext& ctx, StatusLog& log,
                                           const QString& databasePath, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_log(log),
      m_recorder({.path = databasePath,
                  .log = [&log](const QString& line) { log.AppendLog(GbkFromQString(line)); },
                  .levelNeed = stats::TableNeed(ctx.reference)}) {
    // Published only now that the recorder is fully built, since loops may report through the
    // pointer from here on.
    m_ctx.events.store(&m_recorder);
    m_refresh.setInterval(ScaledMs(kRefreshMs));
    connect(&m_refresh, &QTimer::timeout, this, &StatisticsController::Refresh);
}

StatisticsController::~StatisticsController() {
    // First of all steps, so that no loop picks up the recorder while it is being destroyed.
    m_ctx.events.store(nullptr);
    m_refresh.stop();
    // The window has no parent and QPointer does not own it, so it is deleted by hand. If the
    // player closed it before, the pointer is null and the delete does nothing.
    delete m_window.data();
    m_reader.reset();
}

void StatisticsController::AttachZone(ZoneSession& zone) {
    connect(&zone, &ZoneSession::connectionLost, this, [this] { m_recorder.ConnectionLost(); });
}

void StatisticsController::AttachPetBag(PetBagController& petBag) {
    connect(&petBag, &PetBagController::petBagListed, this,
            [this](const PetBag& bag) { m_recorder.PetBagListed(bag); });
}

void StatisticsController::AttachMainWindow(ui::MainWindow* main) {
    // Without a main window there is simply no menu entry.
    if (main == nullptr)
        return;
    QAction* action =
        main->AddToolAction(QStringLiteral("统计"), QKeySequence(QStringLiteral("Ctrl+T")));
    connect(action, &QAction::triggered, this, &StatisticsController::OpenWindow);
}

void StatisticsController::OpenWindow() {
    if (m_window == nullptr) {
        m_window = new ui::StatisticsWindow;
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_window, &ui::StatisticsWindow::exportRequested, this,
                &StatisticsController::AskForExport);
        connect(m_window, &ui::StatisticsWindow::shownAgain, this, &StatisticsController::Refresh);
    }
    if (!m_reader)
        m_reader = std::make_unique<stats::StatsReader>(m_recorder.Path());
    // Shown before Refresh, which would find a hidden window, stop the timer and read nothing.
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    Refresh();
    m_refresh.setInterval(ScaledMs(kRefreshMs));
    m_refresh.start();
}

void StatisticsController::Refresh() {
    // The timer ends itself here: the first tick after the window was closed or hidden stops it,
    // and the database is no longer read for nobody.
    if (m_window == nullptr || !m_window->isVisible()) {
        m_refresh.stop();
        return;
    }
    m_window->SetSummary(Figures());
}

stats::StatsSummary StatisticsController::Figures() {
    // The database appears with the worker's first write; until then a reader finds nothing.
    if (!m_reader || !m_reader->IsOpen())
        m_reader = std::make_unique<stats::StatsReader>(m_recorder.Path());
    return m_reader->Read(stats::RangeAt(m_recorder.SessionStartMs(), m_recorder.NowMs()));
}

stats::StatsSummary StatisticsController::SessionSummary() {
    // Makes its own reader, so the summary can be asked for without the window ever having been
    // opened.
    if (!m_reader || !m_reader->IsOpen())
        m_reader = std::make_unique<stats::StatsReader>(m_recorder.Path());
    return m_reader->ReadSession(stats::RangeAt(m_recorder.SessionStartMs(), m_recorder.NowMs()));
}

bool StatisticsController::ExportCsv(const QString& path, QString* error) {
    // Reads the figures anew, so the file can be slightly ahead of what the window last showed.
    return stats::ExportFiguresCsv(Figures(), path, error);
}

void StatisticsController::ExportTo(const QString& path) {
    QString error;
    const bool exported = ExportCsv(path, &error);
    // The log gets only the fact of the failure; the path and the reason go to the window, if
    // there is one.
    if (!exported)
        m_log.AppendLog(GBK("统计导出失败"));
    if (m_window == nullptr)
        return;
    const QString where = QDir::toNativeSeparators(path);
    // Both values go in by one arg call, which replaces them in a single pass: a path that itself
    // contains %2 stays intact.
    m_window->ShowExportResult(exported ? QStringLiteral("已导出：%1").arg(where)
                                        : QStringLiteral("统计导出失败：%1\n%2").arg(where, error),
                               exported);
}

void StatisticsController::AskForExport() {
    const QFileInfo database(m_recorder.Path());
    // Suggests a file beside the database. Only the last suffix is replaced, so a.b.db becomes
    // a.b.csv.
    const QString suggested =
        database.absoluteDir().filePath(database.completeBaseName() + QStringLiteral(".csv"));
    const QString path = QFileDialog::getSaveFileName(m_window, QStringLiteral("导出CSV"),
                                                      suggested, QStringLiteral("CSV (*.csv)"));
    // An empty path means the player cancelled the dialog.
    if (!path.isEmpty())
        ExportTo(path);
}

} // namespace xy::controllers
