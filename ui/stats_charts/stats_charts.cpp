// The statistics plots: experience per hour over the session (a line) and experience per day over
// the last 14 days (bars).

#include "ui/stats_charts_api.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QFont>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>

namespace {

QChartView* MakeView(const QString& objectName, const QString& title, QWidget* parent) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* view = new QChartView(chart, parent);
    view->setObjectName(objectName);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(300, 220);
    return view;
}

// The series on the given x axis and a value axis from 0 to a little above the highest value.
void AttachAxes(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, double top) {
    auto* y = new QValueAxis;
    y->setRange(0, top * 1.1);
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

void ShowSessionRate(QChart* chart, const std::vector<xy::stats::RatePoint>& points) {
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    auto* series = new QLineSeries;
    double top = 1;
    double right = 1;
    // Minutes since the session started: a session of a few minutes still has readable labels.
    for (const xy::stats::RatePoint& point : points) {
        series->append(point.hours * 60.0, point.experiencePerHour);
        top = std::max(top, point.experiencePerHour);
        right = std::max(right, point.hours * 60.0);
    }
    chart->addSeries(series);
    auto* x = new QValueAxis;
    x->setTitleText(QStringLiteral("分钟"));
    x->setRange(0, right * 1.05);
    x->setLabelFormat(right < 10 ? QStringLiteral("%.1f") : QStringLiteral("%.0f"));
    AttachAxes(chart, series, x, top);
}

void ShowDays(QChart* chart, const std::vector<xy::stats::DayPoint>& days) {
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    auto* set = new QBarSet(QStringLiteral("经验"));
    QStringList dates;
    double top = 1;
    for (const xy::stats::DayPoint& day : days) {
        *set << static_cast<double>(day.experience);
        // The day of the month: fourteen of them fit side by side.
        dates << QDateTime::fromMSecsSinceEpoch(day.dayStartMs).toString(QStringLiteral("d"));
        top = std::max(top, static_cast<double>(day.experience));
    }
    auto* series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(dates);
    // Fourteen two-digit days must fit under their bars without being cut to "…".
    QFont small = x->labelsFont();
    if (small.pointSizeF() > 0)
        small.setPointSizeF(small.pointSizeF() * 0.7);
    else
        small.setPixelSize(std::max(6, small.pixelSize() * 7 / 10));
    x->setLabelsFont(small);
    x->setTruncateLabels(false);
    x->setTitleText(QStringLiteral("日"));
    AttachAxes(chart, series, x, top);
}

} // namespace

extern "C" Q_DECL_EXPORT QWidget* XyCreateStatsCharts(QWidget* parent) {
    auto* charts = new QWidget(parent);
    charts->setObjectName(QStringLiteral("统计图"));
    auto* layout = new QHBoxLayout(charts);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        MakeView(QStringLiteral("每小时经验图"), QStringLiteral("本次每小时经验"), charts));
    layout->addWidget(
        MakeView(QStringLiteral("每日经验图"), QStringLiteral("最近14天每日经验"), charts));
    return charts;
}

extern "C" Q_DECL_EXPORT void XyShowStatsCharts(QWidget* charts,
                                                const xy::stats::StatsSummary* summary) {
    if (charts == nullptr || summary == nullptr)
        return;
    if (auto* rate = charts->findChild<QChartView*>(QStringLiteral("每小时经验图")))
        ShowSessionRate(rate->chart(), summary->sessionRate);
    if (auto* days = charts->findChild<QChartView*>(QStringLiteral("每日经验图")))
        ShowDays(days->chart(), summary->days);
}
