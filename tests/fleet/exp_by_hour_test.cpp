// Each account's experience by the hour: a rise counts in the hour it is seen in, a new
// session's figure counts whole, hours roll over and the oldest fall out after 24.

#include "fleet/page/exp_by_hour.h"
#include "fleet/page/exp_plot_svg.h"

#include <gtest/gtest.h>

using namespace xy::fleet;
using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kHour = ExpByHour::kHourMs;
constexpr qint64 kStart = 480'000 * kHour; // on an hour

TEST(ExpByHourTest, RisesCountInTheirHourAndANewSessionCountsWhole) {
    ExpByHour hours(nullptr);
    const QString a = u"/fleet/a"_s;
    hours.Record(a, 1000, kStart + 10);             // the first look: nothing gained yet
    hours.Record(a, 1300, kStart + 20 * 60'000);    // +300
    hours.Record(a, 1500, kStart + kHour + 60'000); // +200 in the next hour
    hours.Record(a, 120, kStart + kHour + 120'000); // a new client: +120
    const ExpByHour::Hours seen = hours.Of(a, kStart + kHour + 180'000);
    EXPECT_EQ(seen.firstHourMs, kStart + kHour - 23 * kHour);
    EXPECT_EQ(seen.gained[22], 300);
    EXPECT_EQ(seen.gained[23], 320);

    // Three hours later the same hours have moved left; after a day they are gone.
    EXPECT_EQ(hours.Of(a, kStart + 4 * kHour).gained[19], 300);
    EXPECT_EQ(hours.Of(a, kStart + 4 * kHour).gained[23], 0);
    const ExpByHour::Hours later = hours.Of(a, kStart + 30 * kHour);
    for (const qint64 gained : later.gained)
        EXPECT_EQ(gained, 0);
    EXPECT_EQ(hours.Of(u"/fleet/unknown"_s, kStart).gained[23], 0);
}

TEST(ExpByHourTest, ThePlotHasABarAnHourAndRoundTicks) {
    ExpByHour::Hours hours;
    hours.firstHourMs = kStart;
    hours.gained[23] = 45'000;
    const QByteArray svg = ExpPlotSvg(hours, QTimeZone(QByteArrayLiteral("UTC")));
    EXPECT_TRUE(svg.startsWith("<svg xmlns=\"http://www.w3.org/2000/svg\""));
    EXPECT_EQ(svg.count("<rect"), ExpByHour::kHours);
    EXPECT_TRUE(svg.contains(">6万<")) << svg.constData();
    EXPECT_TRUE(svg.contains("4.5万"));
    EXPECT_FALSE(svg.contains("<script"));
}

} // namespace
