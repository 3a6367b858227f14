#include "accounts_chart_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

namespace xy::accounts {

namespace {

Q_LOGGING_CATEGORY(lcAccountsChart, "xy.accounts.chart")

AccountsChartFunctions Load() {
    const QString program = QCoreApplication::applicationDirPath();
    for (const QString& folder : {program, QDir(program).filePath(QStringLiteral(".."))}) {
        // Never unloaded: the plot's widgets and their virtual tables live in it.
        auto* library =
            new QLibrary(QDir(folder).filePath(QString::fromLatin1(kAccountsChartLibrary)));
        if (!library->load()) {
            delete library;
            continue;
        }
        AccountsChartFunctions functions{reinterpret_cast<XyCreateAccountsChartFunction>(
                                             library->resolve(kCreateAccountsChartSymbol)),
                                         reinterpret_cast<XyShowAccountsChartFunction>(
                                             library->resolve(kShowAccountsChartSymbol))};
        if (functions.Loaded())
            return functions;
    }
    qCWarning(lcAccountsChart) << "the plot's library was not found beside" << program;
    return {};
}

} // namespace

AccountsChartFunctions LoadAccountsChart() {
    static const AccountsChartFunctions functions = Load();
    return functions;
}

} // namespace xy::accounts
