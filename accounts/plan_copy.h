#pragma once

// Copying one account's day plan (plan.ini) to other accounts' working folders, each written at
// once, as the plan window writes it. A running client takes the new plan once its own plan does
// not run.

#include <QString>
#include <QStringList>

namespace xy::accounts {

struct PlanCopy {
    int copied = 0;
    QStringList problems; // for the player, one line each
};

// The plan of fromFolder into every other folder of toFolders.
PlanCopy CopyPlan(const QString& fromFolder, const QStringList& toFolders);

} // namespace xy::accounts
