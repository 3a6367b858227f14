/*
 * Resolves the plot library's two entry points and keeps the result for later callers.
 */
#include "accounts_chart_loader.h"

#include "ui/library_beside_program.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace xy::accounts {

namespace {

Q_LOGGING_CATEGORY(lcAccountsChart, "xy.accounts.chart")

AccountsChartFunctions Load() {
    const QList<QFunctionPointer> found = ui::LoadLibraryBesideProgram(
        kAccountsChartLibrary, {kCreateAccountsChartSymbol, kShowAccountsChartSymbol});
    if (found.isEmpty()) {
        qCWarning(lcAccountsChart)
            << "the plot's library was not found beside" << QCoreApplication::applicationDirPath();
        return {};
    }
    // The pointers are taken in the order in which the names were passed, so both lists have to
    // change together.
    return {reinterpret_cast<XyCreateAccountsChartFunction>(found[0]),
            reinterpret_cast<XyShowAccountsChartFunction>(found[1])};
}

} // namespace

AccountsChartFunctions LoadAccountsChart() {
    // Initialised on the first call only. A failed load is kept as well: later calls return empty
    // functions without another search or warning.
    static const AccountsChartFunctions functions = Load();
    return functions;
}

} // namespace xy::accounts
