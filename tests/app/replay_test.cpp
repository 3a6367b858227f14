// What a player reported, seen again here: a client plays wild battles on the simulator while the
// server never ends a battle; it stalls, restarts its loop, stalls again and renews its
// connection, all said in its status log. The folder's diagnostics bundle, made by xingye-ctl, is
// replayed by xingye-sim --replay; a new client in a new folder, started the same way against the
// replay, says the same lines in the same order. The game's clock runs a hundred times faster in
// both runs, so the six quiet minutes of a stall pass in a few seconds.

#include "app/client_app.h"
#include "app/control_bridge.h"
#include "app/end_program.h"
#include "app/settings_files.h"
#include "app/stall_watch.h"
#include "session/status_log_file.h"
#include "sim/simulator.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "util/delay.h"
#include "util/gbk.h"
#include "util/wall_clock.h"
#include "web/cookie_store.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

const QString kRestarted = u"没有进展，停止后重新开始"_s;
const QString kReconnected = u"（半小时内第二次），重新连接"_s;

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The lines a run says about its stalls, its connection and its sign-ins, digits left out: the
// quiet spans and waits are timed on a clock that runs a hundred times faster and differ by a few
// seconds.
QStringList TellingLines(const QStringList& lines) {
    static const QRegularExpression digits(u"[0-9]+"_s);
    QStringList telling;
    for (QString line : lines)
        if (line.contains(u"挂机停滞"_s) || line.contains(u"重新连接"_s) ||
            line.contains(u"登录成功"_s))
            telling << line.replace(digits, u"#"_s);
    return telling;
}

// A client in a new folder against the config.ini given, from its start until it has renewed its
// connection after its second stall and logged in again; every status log line it said.
QStringList PlayUntilRenewed(const QString& folderPath, const QString& config,
                             const QString& packetLog) {
    CookieStore::Instance().Clear();
    EXPECT_TRUE(QDir().mkpath(folderPath));
    WriteFile(QDir(folderPath).filePath(u"options.ini"_s), "[reconnect]\nenabled = true\n");
    const app::WorkingFolder folder = app::MakeWorkingFolder(folderPath, config);
    app::SettingsFiles settings(folder.settings);
    auto client =
        std::make_unique<app::ClientApp>(app::ClientApp::Options{folder,
                                                                 app::LoadServiceSettings(config),
                                                                 &settings,
                                                                 QStringLiteral(XY_SIGNIN_HELPER),
                                                                 packetLog,
                                                                 {},
                                                                 true});
    StatusLogFile statusLogFile(folder.root, client->Log());
    app::ControlBridge channel(*client, folderPath);
    QStringList lines;
    QObject::connect(&client->Log(), &StatusLog::lineWritten,
                     [&](const Text& line) { lines << QStringFromGbk(line); });
    const auto logins = [&] { return lines.filter(u"登录成功"_s).size(); };
    client->Start();
    const bool loggedIn = QTest::qWaitFor([&] { return logins() >= 1; }, 60000);
    EXPECT_TRUE(loggedIn) << lines.join(u'\n').toStdString();
    if (loggedIn) {
        SetTimeScale(0.01);
        RunWallClockFrom(QDateTime::currentDateTime());
        app::StallWatch watch(*client, channel);
        EXPECT_TRUE(channel.Answer({control::RequestKind::Start, {}, {}}).value(u"ok"_s).toBool());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !lines.filter(kReconnected).isEmpty() && logins() >= 2; }, 90000))
            << lines.join(u'\n').toStdString();
    }
    client->MarkEnding();
    client.reset();
    UseRealWallClock();
    SetTimeScale(1.0);
    CookieStore::Instance().Clear();
    return lines;
}

TEST(Replay, ABundleReplayedOnTheSimulatorShowsTheSameStatusLines) {
    app::SetEndProgramHandler([](int) {});
    ui::SetMessageHook([](const ui::MessageRequest&) { return false; });
    QTemporaryDir dir;

    // The run the player reports: the server never ends a battle.
    QStringList reported;
    {
        sim::SimulatorOptions options;
        options.autoSignIn = true;
        options.autoSignInDelayMs = 200;
        options.skillActionsPerBattle = 100000;
        sim::Simulator simulator(options);
        ASSERT_TRUE(simulator.StartInThread()) << simulator.ErrorText().toStdString();
        const QString config = dir.filePath(u"config.ini"_s);
        ASSERT_TRUE(simulator.WriteClientConfig(config));
        const QString folder = dir.filePath(u"reported"_s);
        reported = PlayUntilRenewed(folder, config, QDir(folder).filePath(u"packets.log"_s));
    }
    ASSERT_FALSE(reported.filter(kRestarted).isEmpty()) << reported.join(u'\n').toStdString();

    // The bundle, as the player makes it.
    const QString bundle = dir.filePath(u"bundle.zip"_s);
    QProcess ctl;
    ctl.start(QStringLiteral(XY_CTL_PROGRAM),
              {u"bundle"_s, dir.filePath(u"reported"_s), u"-o"_s, bundle});
    ASSERT_TRUE(ctl.waitForFinished(30000));
    ASSERT_EQ(ctl.exitCode(), 0) << ctl.readAllStandardError().toStdString();

    // Replayed here, with the simulator's own web side signing in by itself.
    const QString replayConfig = dir.filePath(u"replay-config.ini"_s);
    QProcess replay;
    replay.setProcessChannelMode(QProcess::MergedChannels);
    replay.start(QStringLiteral(XY_SIM_PROGRAM),
                 {u"--replay"_s, bundle, u"--auto-sign-in"_s, u"--write-config"_s, replayConfig});
    QByteArray banner;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            banner += replay.readAll();
            return banner.contains("(written to") || replay.state() == QProcess::NotRunning;
        },
        30000));
    ASSERT_TRUE(banner.contains("replaying:")) << banner.toStdString();
    const QStringList replayed = PlayUntilRenewed(dir.filePath(u"here"_s), replayConfig, {});
    replay.terminate();
    ASSERT_TRUE(replay.waitForFinished(30000));
    const QByteArray replayOutput = banner + replay.readAll();
    app::SetEndProgramHandler({});
    ui::SetMessageHook({});

    EXPECT_EQ(TellingLines(replayed), TellingLines(reported))
        << "reported:\n"
        << reported.join(u'\n').toStdString() << "\nreplayed:\n"
        << replayed.join(u'\n').toStdString();
    // The replay never prints a login key or a cookie: it prints none of what the packet log
    // masked, and no key line at all.
    EXPECT_FALSE(replayOutput.contains("angel_key=")) << replayOutput.toStdString();
}

// What cannot be replayed is said before anything listens: a bundle of a client that ran without
// a packet log, a file that holds no server packet, one that is not there; and a replay is one
// account's.
TEST(Replay, WhatCannotBeReplayedIsSaidAndEndsTheSimulator) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"no-packet-log"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteFile(QDir(folder).filePath(u"options.ini"_s), "[reconnect]\nenabled = true\n");
    const QString bundle = dir.filePath(u"bundle.zip"_s);
    QProcess ctl;
    ctl.start(QStringLiteral(XY_CTL_PROGRAM), {u"bundle"_s, folder, u"-o"_s, bundle});
    ASSERT_TRUE(ctl.waitForFinished(30000));
    ASSERT_EQ(ctl.exitCode(), 0);
    const QString text = dir.filePath(u"notes.txt"_s);
    WriteFile(text, "only a note, no packet line\n");

    struct Case {
        QStringList arguments;
        int exitCode;
        QByteArray said;
    } cases[] = {{{u"--replay"_s, bundle}, 1, "holds no packets.log"},
                 {{u"--replay"_s, text}, 1, "holds no packet from the server"},
                 {{u"--replay"_s, dir.filePath(u"gone.zip"_s)}, 1, "cannot replay"},
                 {{u"--replay"_s, bundle, u"--accounts"_s, u"2"_s}, 2, "--accounts"}};
    for (const Case& c : cases) {
        QProcess sim;
        sim.start(QStringLiteral(XY_SIM_PROGRAM), c.arguments);
        ASSERT_TRUE(sim.waitForFinished(30000));
        EXPECT_EQ(sim.exitCode(), c.exitCode) << c.arguments.join(u' ').toStdString();
        const QByteArray said = sim.readAllStandardError();
        EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
        EXPECT_FALSE(sim.readAllStandardOutput().contains("is running"));
    }
}

} // namespace
