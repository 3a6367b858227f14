#pragma once

// The build's programs as a live test starts them: the simulator its clients play on, xingye-ctl
// run to its end with what it printed, and the environment a client needs to play without a
// display (the sign-in helper's browser as the tests' user may run it).

#include "sim/simulator.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

namespace xy::test {

// A simulator of that many accounts whose web sign-in signs in by itself, on a thread of its own,
// with the config.ini of its services written to configPath; null when it could not start (the
// reason in error).
inline std::unique_ptr<sim::Simulator>
StartPlayingSimulator(int accounts, const QString& configPath, QString* error) {
    sim::SimulatorOptions options;
    options.accounts = accounts;
    options.autoSignIn = true;
    options.autoSignInDelayMs = 200;
    auto simulator = std::make_unique<sim::Simulator>(options);
    if (!simulator->StartInThread()) {
        *error = simulator->ErrorText();
        return nullptr;
    }
    if (!simulator->WriteClientConfig(configPath)) {
        *error = QStringLiteral("config.ini not written");
        return nullptr;
    }
    return simulator;
}

struct ProgramResult {
    int code = -1; // -1: it did not end in time
    QString out;
    QString err;
};

inline ProgramResult RunProgram(const QString& program, const QStringList& args,
                                int timeoutMs = 30000) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(timeoutMs))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

inline QProcessEnvironment ClientEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                       QStringLiteral("--disable-gpu --no-sandbox"));
    return environment;
}

} // namespace xy::test
