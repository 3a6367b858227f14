#pragma once

// xingye-fleet's run from its command line to its exit code, apart from main() so that the
// choice of client program can be tested.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace xy::fleet {

// The client the fleet starts and how: xingye-headless beside this program when it is there,
// else xingye beside it without a display (--unattended, the offscreen platform).
struct ClientProgram {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
};
ClientProgram ChooseClient(const QString& chosen, const QString& besideFolder);

int FleetMain(const QStringList& arguments);

} // namespace xy::fleet
