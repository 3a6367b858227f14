#pragma once

// The built programs run as a player or a service manager runs them: with or without a display,
// to their end with what they printed, and a client against the simulator in a working folder of
// the test's own.

#include "sim/simulator.h"
#include "tests/support/client_config.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace xy::test {

struct ProgramRun {
    bool finished = false;
    int code = -1;
    QString out;
    QString err;
};

// Without a display: no X11, no Wayland, and no platform chosen for Qt.
inline QProcessEnvironment WithoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                QStringLiteral("QT_QPA_PLATFORM")})
        environment.remove(name);
    return environment;
}

// Windows that show nowhere, and the sign-in helper's browser as the tests' user may run it.
inline QProcessEnvironment Offscreen() {
    QProcessEnvironment environment = WithoutDisplay();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                       QStringLiteral("--disable-gpu --no-sandbox"));
    return environment;
}

inline ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment = WithoutDisplay(),
                             int timeoutMs = 20000) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

inline const QString kClient = QStringLiteral(XY_CLIENT_PROGRAM);
inline const QString kSimulator = QStringLiteral(XY_SIM_PROGRAM);
inline const QString kCtl = QStringLiteral(XY_CTL_PROGRAM);

// A client against the simulator, in a working folder of this test's.
class ClientOnSimulator : public testing::Test {
protected:
    void Start(sim::SimulatorOptions options,
               const std::function<void(QByteArray&)>& editConfig = {}) {
        simulator = std::make_unique<sim::Simulator>(options);
        ASSERT_TRUE(simulator->StartInThread()) << simulator->ErrorText().toStdString();
        config = dir.filePath(QStringLiteral("config.ini"));
        ASSERT_TRUE(WriteEditedClientConfig(*simulator, config, editConfig));
        // As a new player's: neither it nor the folder above it exists yet.
        folder = dir.filePath(QStringLiteral("players/work"));
    }

    void TearDown() override {
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(5000);
        }
    }

    void Launch(const QStringList& extra) {
        client.setProcessEnvironment(Offscreen());
        client.start(kClient, QStringList{QStringLiteral("--workdir"), folder,
                                          QStringLiteral("--config"), config} +
                                  extra);
        ASSERT_TRUE(client.waitForStarted(10000));
    }

    // The code it ended with, or -1 when it did not end within the time.
    int EndCode(int timeoutMs) {
        if (!client.waitForFinished(timeoutMs))
            return -1;
        return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -2;
    }

    QString Stderr() { return QString::fromUtf8(client.readAllStandardError()); }

    QTemporaryDir dir;
    QString config;
    QString folder;
    std::unique_ptr<sim::Simulator> simulator;
    QProcess client;
};

} // namespace xy::test
