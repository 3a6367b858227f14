// The accounts window's plot: experience per hour of every account over the last hours, one line
// each, on a clock axis.

#include "accounts/accounts_chart_api.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>

namespace {

// A fresh window still gets a readable axis: at least this much time is shown.
constexpr qint64 kShortestSpanMs = 10 * 60'000;

void Show(QChart* chart, const std::vector<xy::accounts::ExpSeries>& accounts, qint64 nowMs) {
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);

    auto* x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("HH:mm"));
    x->setTitleText(QStringLiteral("时间"));
    auto* y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setTitleText(QStringLiteral("每小时经验"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    qint64 earliest = nowMs - kShortestSpanMs;
    // Accounts that have not earned yet still get an axis with numbers worth reading.
    double top = 100;
    for (const xy::accounts::ExpSeries& account : accounts) {
        auto* series = new QLineSeries;
        series->setName(account.name);
        // A line of one sample would not be seen.
        series->setPointsVisible(true);
        for (const xy::accounts::ExpPoint& point : account.points) {
            series->append(static_cast<qreal>(point.atMs), point.perHour);
            earliest = std::min(earliest, point.atMs);
            top = std::max(top, point.perHour);
        }
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    x->setRange(QDateTime::fromMSecsSinceEpoch(earliest), QDateTime::fromMSecsSinceEpoch(nowMs));
    y->setRange(0, top * 1.1);
    y->applyNiceNumbers();
    chart->legend()->setVisible(!accounts.empty());
}

} // namespace

extern "C" Q_DECL_EXPORT QWidget* XyCreateAccountsChart(QWidget* parent) {
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("每小时经验（最近6小时）"));
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setAlignment(Qt::AlignRight);
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QStringLiteral("expChart"));
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumHeight(220);
    return view;
}

extern "C" Q_DECL_EXPORT void
XyShowAccountsChart(QWidget* chart, const std::vector<xy::accounts::ExpSeries>* series,
                    qint64 nowMs) {
    auto* view = qobject_cast<QChartView*>(chart);
    if (view == nullptr || series == nullptr)
        return;
    Show(view->chart(), *series, nowMs);
}
