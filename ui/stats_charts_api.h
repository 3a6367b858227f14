#pragma once

// The entry points of the statistics plots, a library of their own (libxingye-stats-charts) that
// the statistics window loads when it first opens, so that Qt Charts stays out of a client whose
// window is never opened.

#include "stats/stats_summary.h"

class QWidget;

extern "C" {
// A widget with the two plots, owned by parent.
using XyCreateStatsChartsFunction = QWidget* (*)(QWidget* parent);
// Shows the summary's points in a widget that XyCreateStatsCharts made.
using XyShowStatsChartsFunction = void (*)(QWidget* charts, const xy::stats::StatsSummary* summary);
}

namespace xy::ui {
inline constexpr char kCreateStatsChartsSymbol[] = "XyCreateStatsCharts";
inline constexpr char kShowStatsChartsSymbol[] = "XyShowStatsCharts";
inline constexpr char kStatsChartsLibrary[] = "xingye-stats-charts";
} // namespace xy::ui
