#pragma once

// The command line of xingye-accounts, read before any window exists, so that its help, its
// version and its errors need no display:
//   xingye-accounts [--accounts-file FILE] [--config FILE] [--start wild] [--capture PNG]
//                   [--sign-ins-at-once N]

#include <QString>
#include <QStringList>

namespace xy::accounts {

struct AccountsCommandLine {
    QString accountsFile; // empty: AccountList::DefaultFile()
    QString config;       // the config.ini every client of this run is started with
    bool startWild = false;
    QString capture;       // a picture of the window after two battles of each client, then the end
    int signInsAtOnce = 3; // clients that may sign in at the same time, 1 … 100
    bool help = false;
    bool version = false;
    QString error; // not empty: a usage error
};

// arguments[0] is the program.
AccountsCommandLine ParseAccountsCommandLine(const QStringList& arguments);
QString AccountsHelp();
// What a wrong command line prints: the problem, the usage line and where the help is.
QString AccountsUsageError(const QString& problem);
QString AccountsVersion();

} // namespace xy::accounts
