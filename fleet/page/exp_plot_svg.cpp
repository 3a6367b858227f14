/*
 * Draws 24 hourly gains as a bar chart in SVG text. The highest gain sets the round ticks, and
 * ticks.Top() then scales both the grid lines and the bars, so the two agree. The parts are
 * written from back to front: grid with its values, bars with their hour labels, and last the
 * baseline over them.
 */
#include "exp_plot_svg.h"

#include "util/plot_ticks.h"

#include <QDateTime>
#include <QString>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace xy::fleet {

namespace {

// Small enough that its words stay readable on a phone, where it is shrunk to the screen.
constexpr int kWidth = 400;
constexpr int kHeight = 190;
// The margins leave a plot of 346 by 156, with its baseline at y 166; the left one holds the tick
// values and the bottom one the hours.
constexpr int kLeft = 46;
constexpr int kRight = 8;
constexpr int kTop = 10;
constexpr int kBottom = 24;

QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

} // namespace

QByteArray ExpPlotSvg(const ExpByHour::Hours& hours, const QTimeZone& zone) {
    const qint64 highest = *std::max_element(hours.gained.begin(), hours.gained.end());
    // Heights below are divided by Top(), so it has to be above zero even when no hour has a gain.
    const RoundTicks ticks = RoundTicksFor(static_cast<double>(highest), 4, 10);
    const double plotWidth = kWidth - kLeft - kRight;
    const double plotHeight = kHeight - kTop - kBottom;
    const double slot = plotWidth / ExpByHour::kHours;
    const double baseline = kTop + plotHeight;

    QString svg = u"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 %1 %2\" "
                  "role=\"img\" aria-label=\"最近 24 小时每小时经验\" "
                  "font-family=\"sans-serif\" font-size=\"11\">"_s.arg(kWidth)
                      .arg(kHeight);
    svg += u"<title>最近 24 小时每小时经验</title>"_s;
    for (int step = 0; step <= ticks.steps; ++step) {
        const double value = ticks.step * step;
        // SVG's y grows downwards: value 0 lies at 166 and Top() at 10.
        const double y = baseline - plotHeight * value / ticks.Top();
        svg += u"<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#d6dbe1\"/>"_s.arg(kLeft)
                   .arg(y, 0, 'f', 1)
                   .arg(kWidth - kRight);
        svg += u"<text x=\"%1\" y=\"%2\" text-anchor=\"end\" fill=\"#5b6570\">%3</text>"_s
                   .arg(kLeft - 6)
                   .arg(y + 4, 0, 'f', 1)
                   .arg(Escaped(CountText(value)));
    }
    for (int i = 0; i < ExpByHour::kHours; ++i) {
        const qint64 gained = hours.gained[static_cast<size_t>(i)];
        const qint64 startMs = hours.firstHourMs + i * ExpByHour::kHourMs;
        const QDateTime start = QDateTime::fromMSecsSinceEpoch(startMs, zone);
        const double barHeight = plotHeight * static_cast<double>(gained) / ticks.Top();
        // A bar takes the middle 70% of its slot of about 14.4, leaving 15% free on either side.
        const double x = kLeft + slot * i + slot * 0.15;
        svg += u"<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#2f7dd1\">"
               "<title>%5 %6</title></rect>"_s.arg(x, 0, 'f', 1)
                   .arg(baseline - barHeight, 0, 'f', 1)
                   .arg(slot * 0.7, 0, 'f', 1)
                   .arg(barHeight, 0, 'f', 1)
                   .arg(start.toString(u"HH:mm"_s), Escaped(CountText(double(gained))));
        // Labels the bars 3, 7, 11, 15, 19 and 23, so the current hour, the last bar, has one.
        if (i % 4 == 3)
            svg += u"<text x=\"%1\" y=\"%2\" text-anchor=\"middle\" fill=\"#5b6570\">%3时</text>"_s
                       .arg(kLeft + slot * (i + 0.5), 0, 'f', 1)
                       .arg(baseline + 16)
                       .arg(start.time().hour());
    }
    svg +=
        u"<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%2\" stroke=\"#5b6570\"/></svg>\n"_s.arg(kLeft)
            .arg(baseline, 0, 'f', 1)
            .arg(kWidth - kRight);
    return svg.toUtf8();
}

} // namespace xy::fleet
