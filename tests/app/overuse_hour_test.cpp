// A client started with --start wild meets the game's over-use notice, against the game simulator
// with the real sign-in helper, on the scaled clock: the loop stops at the end of its battle, the
// hour of suspension is waited out (no battle request meanwhile), and then the loop fights on
// with what it fought, without anybody and without ending the program.

#include "app/client_app.h"
#include "app/end_program.h"
#include "app/overuse_hour.h"
#include "app/settings_files.h"
#include "play/loop_starter.h"
#include "play/wild_battle_controller.h"
#include "sim/simulator.h"
#include "ui/message_box.h"
#include "util/delay.h"
#include "util/gbk.h"
#include "web/cookie_store.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

constexpr std::uint32_t kBattleRequest = 0x000B0001;

class OveruseHour : public testing::Test {
protected:
    void SetUp() override {
        SetTimeScale(0.003); // the hour and its minute in 11 s
        ui::SetNobodyToClick(true);
        app::SetEndProgramHandler([this](int code) { endCode = code; });
        CookieStore::Instance().Clear();
    }
    void TearDown() override {
        overuseHour.reset();
        if (client)
            client->MarkEnding();
        client.reset();
        app::SetEndProgramHandler({});
        ui::SetNobodyToClick(false);
        CookieStore::Instance().Clear();
        SetTimeScale(1.0);
    }

    // As main() starts a client with --start wild.
    void StartWild(sim::SimulatorOptions options) {
        options.autoSignIn = true;
        options.autoSignInDelayMs = 200;
        simulator = std::make_unique<sim::Simulator>(options);
        ASSERT_TRUE(simulator->StartInThread()) << simulator->ErrorText().toStdString();
        const QString configFile = dir.filePath(u"config.ini"_s);
        ASSERT_TRUE(simulator->WriteClientConfig(configFile));
        const app::WorkingFolder folder =
            app::MakeWorkingFolder(dir.filePath(u"work"_s), configFile);
        settings = std::make_unique<app::SettingsFiles>(folder.settings);
        client = std::make_unique<app::ClientApp>(
            app::ClientApp::Options{folder,
                                    app::LoadServiceSettings(configFile),
                                    settings.get(),
                                    QStringLiteral(XY_SIGNIN_HELPER),
                                    {},
                                    {},
                                    true});
        overuseHour = app::WaitOutOveruseHour(*client);
        QObject::connect(client.get(), &app::ClientApp::loggedIn, client.get(),
                         [this] { client->Starter().Begin({}, {}, play::StartFor::CommandLine); });
        client->Start();
    }
    QString RunLog() const { return QString::fromStdString(Utf8FromGbk(client->Log().Content())); }

    QTemporaryDir dir;
    std::unique_ptr<sim::Simulator> simulator;
    std::unique_ptr<app::SettingsFiles> settings;
    std::unique_ptr<app::ClientApp> client;
    std::unique_ptr<OveruseWait> overuseHour;
    std::optional<int> endCode;
};

TEST_F(OveruseHour, StartedForTheWildLoopTheHourIsWaitedOutThenTheLoopGoesOn) {
    sim::SimulatorOptions options;
    options.overuseBattles = 2; // the third battle within three seconds meets the notice
    options.overuseWindowSeconds = 3;
    options.writeGapMs = 2;
    StartWild(options);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overuseHour->Waiting(); }, 60000))
        << RunLog().toStdString();
    EXPECT_TRUE(RunLog().contains(u"由于刷级太快，您的账号被封停1个小时"_s));
    EXPECT_TRUE(RunLog().contains(u"账号被封停 1 小时：61 分钟后"_s)) << RunLog().toStdString();
    EXPECT_FALSE(client->WildBattleLoop().State().IsRunning());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !overuseHour->Waiting() && client->WildBattleLoop().State().IsRunning(); },
        30000))
        << RunLog().toStdString();
    const std::size_t before = simulator->FramesWithCommand(kBattleRequest).size();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return simulator->FramesWithCommand(kBattleRequest).size() >= before + 2; }, 30000));

    // One long gap between two battle requests: the hour and its minute, from the end of the
    // battle that met the notice.
    const auto requests = simulator->FramesWithCommand(kBattleRequest);
    auto longest = std::chrono::steady_clock::duration::zero();
    for (std::size_t i = 0; i + 1 < requests.size(); ++i)
        longest = std::max(longest, requests[i + 1].received - requests[i].received);
    EXPECT_GE(longest, ScaledDuration(61 * 60 * 1000));
    EXPECT_LT(longest, ScaledDuration(61 * 60 * 1000 + 15 * 1000) + std::chrono::seconds(1));
    EXPECT_TRUE(RunLog().contains(u"封停已结束，继续刷野"_s));
    EXPECT_FALSE(endCode.has_value()) << "the over-use notice never ends the program";
}

} // namespace
