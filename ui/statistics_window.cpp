/*
 * Lays out the figures table, the export button and, when their library loads, the plots beside
 * them. SetSummary passes one summary to both the table model and the plots. Export clicks and
 * show events leave as signals, and the outcome of an export comes back through ShowExportResult.
 */
#include "statistics_window.h"

#include "ui/statistics_model.h"
#include "ui/stats_charts_loader.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace xy::ui {

StatisticsWindow::StatisticsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(u"统计"_s);
    setWindowTitle(u"统计"_s);

    m_model = new StatisticsModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(u"统计表"_s);
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // The minimum height below multiplies the row count by this same 20, so change both together.
    // The model already has its rows here, before the first SetSummary.
    m_table->verticalHeader()->setDefaultSectionSize(20);
    m_table->setMinimumWidth(340);
    // Every figure in sight without scrolling.
    m_table->setMinimumHeight(m_table->horizontalHeader()->sizeHint().height() +
                              20 * m_model->rowCount() + 4);

    m_export = new QPushButton(u"导出CSV"_s, this);
    m_export->setObjectName(u"导出按钮"_s);
    connect(m_export, &QPushButton::clicked, this, &StatisticsWindow::exportRequested);

    m_exportResult = new QLabel(this);
    m_exportResult->setObjectName(u"导出结果"_s);
    m_exportResult->setWordWrap(true);
    m_exportResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Hidden, the label takes no room in the layout until the first export result arrives.
    m_exportResult->hide();

    auto* left = new QVBoxLayout;
    left->addWidget(m_table);
    left->addWidget(m_exportResult);
    left->addWidget(m_export, 0, Qt::AlignRight);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);

    // Without the library m_charts stays null and the window opens 360 wide with the table alone,
    // instead of 1060. With it, the stretch of 1 gives the plots the spare width.
    const StatsChartsFunctions charts = LoadStatsCharts();
    if (charts.Loaded()) {
        m_charts = charts.create(this);
        layout->addWidget(m_charts, 1);
    }
    resize(m_charts ? 1060 : 360, 480);
}

void StatisticsWindow::SetSummary(const stats::StatsSummary& summary) {
    m_model->SetSummary(summary);
    // A non-null m_charts proves that the library loaded, so the show function is not null here.
    if (m_charts)
        LoadStatsCharts().show(m_charts, &summary);
}

void StatisticsWindow::ShowExportResult(const QString& text, bool succeeded) {
    m_exportResult->setText(text);
    // The empty style sheet takes away the red that an earlier failure left.
    m_exportResult->setStyleSheet(succeeded ? QString() : u"color: #b00000;"_s);
    m_exportResult->show();
}

void StatisticsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first show emits this too, after the base class has handled the event.
    Q_EMIT shownAgain();
}

} // namespace xy::ui
