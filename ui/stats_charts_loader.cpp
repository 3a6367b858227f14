/*
 * Resolves the plot library's two functions and hands out the same pair on each call.
 */
#include "stats_charts_loader.h"

#include "ui/library_beside_program.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace xy::ui {

namespace {

Q_LOGGING_CATEGORY(lcStatsCharts, "xy.stats.charts")

StatsChartsFunctions Load() {
    const QList<QFunctionPointer> found = LoadLibraryBesideProgram(
        kStatsChartsLibrary, {kCreateStatsChartsSymbol, kShowStatsChartsSymbol});
    if (found.isEmpty()) {
        qCWarning(lcStatsCharts) << "the statistics plots' library was not found beside"
                                 << QCoreApplication::applicationDirPath();
        return {};
    }
    // The results are read in the order of the names requested above: create first, then show.
    return {reinterpret_cast<XyCreateStatsChartsFunction>(found[0]),
            reinterpret_cast<XyShowStatsChartsFunction>(found[1])};
}

} // namespace

StatsChartsFunctions LoadStatsCharts() {
    // Initialised on the first call only. A failed load is kept as well, so it is neither retried
    // nor logged again.
    static const StatsChartsFunctions functions = Load();
    return functions;
}

} // namespace xy::ui
