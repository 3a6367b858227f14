/*
 * Holds the latest series and their time, creates the plot through a library loaded at the first
 * showing, and hands the plot a pointer to the held series at each draw.
 */
#include "chart_panel.h"

#include "accounts/accounts_chart_loader.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace xy::accounts {

ChartPanel::ChartPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(u"chartPanel"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void ChartPanel::SetSeries(std::vector<ExpSeries> series, qint64 nowMs) {
    m_series = std::move(series);
    m_nowMs = nowMs;
    Draw();
}

void ChartPanel::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_tried)
        return;
    // Set before loading, so a failed load is not tried again at later showings and neither plot
    // nor label is added twice.
    m_tried = true;
    const AccountsChartFunctions functions = LoadAccountsChart();
    if (!functions.Loaded()) {
        m_missing =
            new QLabel(u"未找到经验图的库（xingye-accounts-chart），无法显示经验图。"_s, this);
        m_missing->setObjectName(u"chartMissing"_s);
        layout()->addWidget(m_missing);
        return;
    }
    m_chart = functions.create(this);
    layout()->addWidget(m_chart);
    // Draws what SetSeries stored before the plot existed.
    Draw();
}

void ChartPanel::Draw() {
    if (m_chart)
        LoadAccountsChart().show(m_chart, &m_series, m_nowMs);
}

} // namespace xy::accounts
