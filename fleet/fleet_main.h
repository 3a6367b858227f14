#pragma once

// xingye-fleet's run from its command line to its exit code, apart from main() so that the
// choice of client program can be tested.

#include <QHostAddress>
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

// The page's address for a browser on this machine ("http://127.0.0.1:8686/").
QString PageAddress(const QHostAddress& address, quint16 port, bool tls);

int FleetMain(const QStringList& arguments);

} // namespace xy::fleet
