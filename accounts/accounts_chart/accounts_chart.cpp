// The accounts window's plot: experience per hour of every account over the last hours, one line
// each, on a clock axis whose span the title names.

#include "accounts/accounts_chart_api.h"
#include "ui/stats_charts/count_axis.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLegend>
#include <QLineSeries>

#include <algorithm>
#include <iterator>

namespace {

// The spans the plot shows, the shortest that holds every sample, each with its tick step; the
// accounts' history keeps six hours.
struct Span {
    qint64 ms;
    qint64 stepMs;
    const char* title;
};
constexpr qint64 kMinute = 60'000;
constexpr Span kSpans[] = {
    {10 * kMinute, 2 * kMinute, "每小时经验（最近10分钟）"},
    {30 * kMinute, 5 * kMinute, "每小时经验（最近30分钟）"},
    {60 * kMinute, 10 * kMinute, "每小时经验（最近1小时）"},
    {120 * kMinute, 20 * kMinute, "每小时经验（最近2小时）"},
    {180 * kMinute, 30 * kMinute, "每小时经验（最近3小时）"},
    {360 * kMinute, 60 * kMinute, "每小时经验（最近6小时）"},
};

const Span& SpanFor(qint64 earliestMs, qint64 nowMs) {
    for (const Span& span : kSpans) {
        // The axis ends at the next round tick after now.
        const qint64 end = (nowMs / span.stepMs + 1) * span.stepMs;
        if (end - span.ms <= earliestMs)
            return span;
    }
    return kSpans[std::size(kSpans) - 1];
}

void Show(QChart* chart, const std::vector<xy::accounts::ExpSeries>& accounts, qint64 nowMs) {
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);

    qint64 earliest = nowMs;
    double top = 0;
    for (const xy::accounts::ExpSeries& account : accounts) {
        for (const xy::accounts::ExpPoint& point : account.points) {
            earliest = std::min(earliest, point.atMs);
            top = std::max(top, point.perHour);
        }
    }
    const Span& span = SpanFor(earliest, nowMs);
    const qint64 end = (nowMs / span.stepMs + 1) * span.stepMs;
    chart->setTitle(QString::fromUtf8(span.title));

    auto* x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("HH:mm"));
    x->setTitleText(QStringLiteral("时间"));
    x->setRange(QDateTime::fromMSecsSinceEpoch(end - span.ms), QDateTime::fromMSecsSinceEpoch(end));
    x->setTickCount(static_cast<int>(span.ms / span.stepMs) + 1);

    QCategoryAxis* y = xy::ui::NewCountAxis(top, QStringLiteral("每小时经验"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);

    for (const xy::accounts::ExpSeries& account : accounts) {
        auto* series = new QLineSeries;
        series->setName(account.name);
        // A line of one sample would not be seen.
        series->setPointsVisible(true);
        for (const xy::accounts::ExpPoint& point : account.points)
            if (point.atMs >= end - span.ms)
                series->append(static_cast<qreal>(point.atMs), point.perHour);
        chart->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    chart->legend()->setVisible(!accounts.empty());
}

} // namespace

extern "C" Q_DECL_EXPORT QWidget* XyCreateAccountsChart(QWidget* parent) {
    auto* chart = new QChart;
    chart->setTitle(QString::fromUtf8(kSpans[0].title));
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
