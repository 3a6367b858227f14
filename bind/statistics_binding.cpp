#include "statistics_binding.h"

#include "play/statistics_controller.h"
#include "ui/main_window.h"
#include "ui/statistics_window.h"
#include "util/delay.h"

#include <QAction>
#include <QFileDialog>

namespace xy::bind {

StatisticsBinding::StatisticsBinding(play::StatisticsController& statistics, QObject* parent)
    : QObject(parent), m_statistics(statistics) {
    m_refresh.setInterval(ScaledMs(kRefreshMs));
    connect(&m_refresh, &QTimer::timeout, this, &StatisticsBinding::Refresh);
    connect(&m_statistics, &play::StatisticsController::exported, this,
            [this](const QString& text, bool done) {
                if (m_window != nullptr)
                    m_window->ShowExportResult(text, done);
            });
}

StatisticsBinding::~StatisticsBinding() {
    m_refresh.stop();
    delete m_window.data();
}

void StatisticsBinding::AttachMainWindow(ui::MainWindow* main) {
    if (main == nullptr)
        return;
    QAction* action =
        main->AddToolAction(QStringLiteral("统计"), QKeySequence(QStringLiteral("Ctrl+T")));
    connect(action, &QAction::triggered, this, &StatisticsBinding::OpenWindow);
}

void StatisticsBinding::OpenWindow() {
    if (m_window == nullptr) {
        m_window = new ui::StatisticsWindow;
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_window, &ui::StatisticsWindow::exportRequested, this,
                &StatisticsBinding::AskForExport);
        connect(m_window, &ui::StatisticsWindow::shownAgain, this, &StatisticsBinding::Refresh);
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    Refresh();
    m_refresh.setInterval(ScaledMs(kRefreshMs));
    m_refresh.start();
}

void StatisticsBinding::Refresh() {
    if (m_window == nullptr || !m_window->isVisible()) {
        m_refresh.stop();
        return;
    }
    m_window->SetSummary(m_statistics.Figures());
}

void StatisticsBinding::AskForExport() {
    const QString path = QFileDialog::getSaveFileName(m_window, QStringLiteral("导出CSV"),
                                                      m_statistics.SuggestedCsvPath(),
                                                      QStringLiteral("CSV (*.csv)"));
    if (!path.isEmpty())
        m_statistics.ExportTo(path);
}

} // namespace xy::bind
