#pragma once

// Finds and loads the statistics plots' library, once, on first use; it stays loaded for the rest
// of the program (the plots' objects live in it).

#include "ui/stats_charts_api.h"

namespace xy::ui {

struct StatsChartsFunctions {
    XyCreateStatsChartsFunction create = nullptr;
    XyShowStatsChartsFunction show = nullptr;
    bool Loaded() const { return create != nullptr && show != nullptr; }
};

// Looks beside the program and in the folder above it (the tests' programs live one below).
StatsChartsFunctions LoadStatsCharts();

} // namespace xy::ui
