#include "stats_charts_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

namespace xy::ui {

namespace {

Q_LOGGING_CATEGORY(lcStatsCharts, "xy.stats.charts")

StatsChartsFunctions Load() {
    const QString program = QCoreApplication::applicationDirPath();
    for (const QString& folder : {program, QDir(program).filePath(QStringLiteral(".."))}) {
        // Never unloaded: the plots' widgets and their virtual tables live in it.
        auto* library =
            new QLibrary(QDir(folder).filePath(QString::fromLatin1(kStatsChartsLibrary)));
        if (!library->load()) {
            delete library;
            continue;
        }
        StatsChartsFunctions functions{
            reinterpret_cast<XyCreateStatsChartsFunction>(
                library->resolve(kCreateStatsChartsSymbol)),
            reinterpret_cast<XyShowStatsChartsFunction>(library->resolve(kShowStatsChartsSymbol))};
        if (functions.Loaded())
            return functions;
    }
    qCWarning(lcStatsCharts) << "the statistics plots' library was not found beside" << program;
    return {};
}

} // namespace

StatsChartsFunctions LoadStatsCharts() {
    static const StatsChartsFunctions functions = Load();
    return functions;
}

} // namespace xy::ui
