// The statistics plots: experience per hour over the session (a line) and experience per day over
// the last 14 days (bars).

#include "ui/stats_charts/count_axis.h"
#include "ui/stats_charts_api.h"
#include "util/plot_ticks.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>

namespace {

// The view takes ownership of the chart, and the parent owns the view, so nothing here needs
// deleting by hand. The object name matters beyond styling: XyShowStatsCharts finds the view again
// by it.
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

// The series on the given x axis and a count axis up to the highest value.
void AttachAxes(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, double highest,
                const QString& valueTitle) {
    // The count axis is built anew on each call because its ticks depend on the highest value.
    // Both axes must be in the chart before the series attaches to them, and the callers have
    // already added the series for the same reason.
    QCategoryAxis* y = xy::ui::NewCountAxis(highest, valueTitle);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

// Both plots call this first, so a new summary replaces the old points instead of drawing over
// them. axes() returns a list of its own, which lets the loop remove axes while it walks.
void ClearChart(QChart* chart) {
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
}

// Draws the points in their given order after one pass that finds the highest rate and the latest
// time. With no points both stay 0, and the minimums for the axes still give an empty plot a
// readable scale.
void ShowSessionRate(QChart* chart, const std::vector<xy::stats::RatePoint>& points) {
    ClearChart(chart);
    double top = 0;
    double rightMinutes = 0;
    for (const xy::stats::RatePoint& point : points) {
        top = std::max(top, point.experiencePerHour);
        rightMinutes = std::max(rightMinutes, point.hours * 60.0);
    }
    // Whole minutes for a session of up to two hours, whole hours beyond.
    const bool inHours = rightMinutes > 120;
    // A last point at 2.5 hours is 150 minutes, so the unit is 60 and the point lands at x = 2.5.
    // At exactly 120 minutes the axis still counts minutes.
    const double unitMinutes = inHours ? 60.0 : 1.0;
    // The axis spans at least 5 units, minutes or hours, so a session that has just begun does not
    // get a zero-width range.
    const xy::RoundTicks ticks = xy::RoundTicksFor(std::max(rightMinutes / unitMinutes, 5.0), 6);
    auto* series = new QLineSeries;
    for (const xy::stats::RatePoint& point : points)
        series->append(point.hours * 60.0 / unitMinutes, point.experiencePerHour);
    chart->addSeries(series);
    auto* x = new QValueAxis;
    x->setTitleText(inHours ? QStringLiteral("时间（小时）") : QStringLiteral("时间（分钟）"));
    x->setRange(0, ticks.Top());
    // Qt counts the ticks at both ends, hence one more than the steps: 5 steps need 6 ticks.
    x->setTickCount(ticks.steps + 1);
    x->setLabelFormat(QStringLiteral("%.0f"));
    AttachAxes(chart, series, x, top, QStringLiteral("每小时经验"));
}

// Bars and dates are matched by position alone, so each day must add exactly one value and one
// label, in the same order.
void ShowDays(QChart* chart, const std::vector<xy::stats::DayPoint>& days) {
    ClearChart(chart);
    auto* set = new QBarSet(QStringLiteral("经验"));
    QStringList dates;
    double top = 0;
    for (const xy::stats::DayPoint& day : days) {
        *set << static_cast<double>(day.experience);
        // The label is the date in the computer's local time zone.
        dates << QDateTime::fromMSecsSinceEpoch(day.dayStartMs).toString(QStringLiteral("MM-dd"));
        top = std::max(top, static_cast<double>(day.experience));
    }
    auto* series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto* x = new QBarCategoryAxis;
    x->append(dates);
    // Fourteen dates stand upright under their bars, whole.
    x->setLabelsAngle(-90);
    x->setTruncateLabels(false);
    x->setTitleText(QStringLiteral("日期"));
    AttachAxes(chart, series, x, top, QStringLiteral("经验"));
}

} // namespace

// C linkage keeps the exported name unmangled, so that it equals kCreateStatsChartsSymbol, by
// which the library's user looks it up.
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

// Redraws both plots from the summary, which is read during the call and not kept. A null argument
// changes nothing, and a view that is not found is skipped while the other is still drawn.
extern "C" Q_DECL_EXPORT void XyShowStatsCharts(QWidget* charts,
                                                const xy::stats::StatsSummary* summary) {
    if (charts == nullptr || summary == nullptr)
        return;
    if (auto* rate = charts->findChild<QChartView*>(QStringLiteral("每小时经验图")))
        ShowSessionRate(rate->chart(), summary->sessionRate);
    if (auto* days = charts->findChild<QChartView*>(QStringLiteral("每日经验图")))
        ShowDays(days->chart(), summary->days);
}
