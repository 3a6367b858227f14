// A client whose wild battles the server no longer ends (the connection stays up and everything
// else is answered) notices its stall and cures it: the loop restarted, then a new connection,
// then an end with its own exit code; each said in the status log and sent as push "stalled".
// The game's clock runs a hundred times faster: six minutes pass in a few seconds.

#include "app/client_app.h"
#include "app/control_bridge.h"
#include "app/end_program.h"
#include "app/settings_files.h"
#include "app/stall_watch.h"
#include "sim/simulator.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/window_registry.h"
#include "util/delay.h"
#include "util/exit_codes.h"
#include "util/gbk.h"
#include "util/wall_clock.h"
#include "web/cookie_store.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

class StalledNews : public PlayerNewsSink {
public:
    void Tell(const PlayerNews& news) override {
        std::lock_guard lock(m_mutex);
        if (news.event == u"stalled"_s)
            m_texts << news.text;
    }
    QStringList Texts() const {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_texts;
};

TEST(StallWatch, RestartsTheLoopThenReconnectsThenEndsWithItsExitCode) {
    std::optional<int> endCode;
    app::SetEndProgramHandler([&](int code) { endCode = code; });
    ui::SetMessageHook([](const ui::MessageRequest&) { return false; });
    CookieStore::Instance().Clear();
    sim::SimulatorOptions options;
    options.autoSignIn = true;
    options.autoSignInDelayMs = 200;
    options.skillActionsPerBattle = 1000; // the server never ends a battle
    sim::Simulator simulator(options);
    ASSERT_TRUE(simulator.StartInThread()) << simulator.ErrorText().toStdString();
    QTemporaryDir dir;
    const QString config = dir.filePath(u"config.ini"_s);
    ASSERT_TRUE(simulator.WriteClientConfig(config));
    const QString work = dir.filePath(u"work"_s);
    ASSERT_TRUE(QDir().mkpath(work));
    {
        QFile file(QDir(work).filePath(u"options.ini"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[reconnect]\nenabled = true\n");
    }

    const app::WorkingFolder folder = app::MakeWorkingFolder(work, config);
    app::SettingsFiles settings(folder.settings);
    auto client =
        std::make_unique<app::ClientApp>(app::ClientApp::Options{folder,
                                                                 app::LoadServiceSettings(config),
                                                                 &settings,
                                                                 QStringLiteral(XY_SIGNIN_HELPER),
                                                                 {},
                                                                 {},
                                                                 true});
    StalledNews news;
    client->Context().news.store(&news);
    app::ControlBridge channel(*client, work);
    const auto logText = [&] {
        auto* main = client->Windows().Main();
        return main ? main->StatusLog()->toPlainText() : QString();
    };
    // Every line: the box keeps only the last 2000 bytes.
    QStringList lines;
    QObject::connect(&client->Log(), &StatusLog::lineWritten,
                     [&](const Text& line) { lines << QStringFromGbk(line); });
    client->Start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return logText().contains(u"登录成功"_s); }, 60000));

    SetTimeScale(0.01);
    RunWallClockFrom(QDateTime::currentDateTime());
    app::StallWatch watch(*client, channel);
    ASSERT_TRUE(channel.Answer({control::RequestKind::Start, {}, {}}).value(u"ok"_s).toBool());
    const bool ended = QTest::qWaitFor([&] { return endCode.has_value(); }, 90000);
    const QString log = lines.join(u'\n');
    const QStringList said = news.Texts();
    client->Context().news.store(nullptr);
    client->MarkEnding();
    client.reset();
    UseRealWallClock();
    SetTimeScale(1.0);
    app::SetEndProgramHandler({});
    ui::SetMessageHook({});
    CookieStore::Instance().Clear();

    ASSERT_TRUE(ended) << log.toStdString();
    EXPECT_EQ(*endCode, ExitStalled);
    const qsizetype restarted = log.indexOf(u"没有进展，停止后重新开始"_s);
    const qsizetype reconnected = log.indexOf(u"（半小时内第二次），重新连接"_s);
    const qsizetype gaveUp = log.indexOf(u"（半小时内第三次），退出（退出码 8）"_s);
    EXPECT_GE(restarted, 0) << log.toStdString();
    EXPECT_GT(reconnected, restarted) << log.toStdString();
    EXPECT_GT(gaveUp, reconnected) << log.toStdString();
    ASSERT_EQ(said.size(), 3);
    EXPECT_TRUE(said[0].startsWith(u"挂机停滞：刷野已 "_s)) << said[0].toStdString();
    // The loop was started again, and the connection renewed while it stayed up.
    EXPECT_GE(simulator.Connections().size(), 2u);
}

} // namespace
