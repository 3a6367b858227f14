#pragma once

// The command line of xingye-fleet, read before anything starts:
//   xingye-fleet (--root DIR | --accounts FILE) [--config FILE] [--start wild|plan]
//                [--sign-ins-at-once N] [--login-gap S] [--client PROGRAM]
//                [--listen ADDR:PORT] [--tls-cert FILE --tls-key FILE | --insecure-http]
//                [--metrics-listen ADDR:PORT] [--print-url]

#include <QHostAddress>
#include <QString>
#include <QStringList>

namespace xy::fleet {

struct FleetCommandLine {
    QString root;         // every folder directly under it is an account
    QString accountsFile; // or the accounts window's list
    QString config;       // for folders without a config.ini of their own
    QString start;        // wild, plan or empty: what each client starts once logged in
    int signInsAtOnce = 3;
    int loginGapSec = 5; // between two clients' starts
    QString client;      // empty: the one beside this program
    QHostAddress listenAddress{QHostAddress::LocalHost};
    quint16 listenPort = 8686;
    // A second listener for /metrics alone, without the token on loopback (Prometheus).
    bool metricsListen = false;
    QHostAddress metricsAddress{QHostAddress::LocalHost};
    quint16 metricsPort = 0;
    QString tlsCert;
    QString tlsKey;
    bool insecureHttp = false;
    bool printUrl = false;
    bool help = false;
    bool version = false;
    QString error; // not empty: a usage error (exit 2)
};

// arguments[0] is the program.
FleetCommandLine ParseFleetCommandLine(const QStringList& arguments);
QString FleetHelp();
QString FleetUsageError(const QString& problem);
QString FleetVersion();

} // namespace xy::fleet
