#pragma once

// xingye-headless as a service manager or a player at a terminal starts it: against the simulator
// in this process, in a working folder that does not exist yet, asked through xingye-ctl.

#include "sim/simulator.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace xy::test {

inline const QString kHeadlessProgram = QStringLiteral(XY_HEADLESS_PROGRAM);
inline const QString kCtlProgram = QStringLiteral(XY_CTL_PROGRAM);

struct Finished {
    int code = -1; // -1: did not end in time, -2: crashed
    QString out;
    QString err;
};

inline Finished RunToEnd(const QString& program, const QStringList& arguments,
                         int timeoutMs = 30000) {
    QProcess process;
    process.start(program, arguments);
    Finished run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// A headless client (or two) against the simulator, in a working folder of this test's.
class HeadlessOnSimulator : public testing::Test {
protected:
    void StartSimulator(sim::SimulatorOptions options = {}) {
        simulator = std::make_unique<sim::Simulator>(options);
        ASSERT_TRUE(simulator->StartInThread()) << simulator->ErrorText().toStdString();
        config = dir.filePath(QStringLiteral("config.ini"));
        ASSERT_TRUE(simulator->WriteClientConfig(config));
        // As a new player's: neither it nor the folder above it exists yet.
        folder = dir.filePath(QStringLiteral("server/accounts/one"));
    }

    // The sign-in that xingye --sign-in-only on a desktop would have left, copied there.
    void KeepSignIn() { ASSERT_TRUE(simulator->WriteSignIn(folder)); }

    void TearDown() override {
        for (QProcess* process : {&client, &second}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }

    void Launch(const QStringList& extra, QProcess& process) {
        process.start(kHeadlessProgram, QStringList{QStringLiteral("--workdir"), folder,
                                                    QStringLiteral("--config"), config} +
                                            extra);
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    void Launch(const QStringList& extra) { Launch(extra, client); }

    // The code it ended with: -1 when it did not end within the time, -2 when it crashed.
    static int EndCode(QProcess& process, int timeoutMs) {
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(timeoutMs))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }
    int EndCode(int timeoutMs) { return EndCode(client, timeoutMs); }

    void Terminate(QProcess& process) {
        ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGTERM), 0);
    }

    // What stderr has said so far (kept, so that it can be asked again).
    QString Stderr() {
        said += QString::fromUtf8(client.readAllStandardError());
        return said;
    }

    // The status as xingye-ctl status --json tells it; empty while nobody answers.
    QJsonObject Status() {
        const Finished run =
            RunToEnd(kCtlProgram, {QStringLiteral("status"), QStringLiteral("--json"), folder});
        const QJsonArray rows = QJsonDocument::fromJson(run.out.toUtf8()).array();
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    QString Phase() { return Status().value(QStringLiteral("phase")).toString(); }

    bool WaitForPhase(const QString& phase, int timeoutMs = 30000) {
        return QTest::qWaitFor([&] { return Phase() == phase; }, timeoutMs);
    }
    bool WaitForBattles(int count, int timeoutMs = 60000) {
        return QTest::qWaitFor([&] { return simulator->BattlesEnded() >= count; }, timeoutMs);
    }

    QString KeptFile() const { return QDir(folder).filePath(QStringLiteral("sign-in.cookies")); }

    QTemporaryDir dir;
    QString config;
    QString folder;
    QString said;
    std::unique_ptr<sim::Simulator> simulator;
    QProcess client;
    QProcess second;
};

} // namespace xy::test
