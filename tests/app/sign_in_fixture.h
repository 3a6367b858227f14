#pragma once

// The client in this process against the game simulator with the real sign-in helper: the
// fixture of the sign-in's tests from the first window to the logged-in main window.

#include "app/client_app.h"
#include "app/end_program.h"
#include "app/settings_files.h"
#include "sim/simulator.h"
#include "tests/support/client_config.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/window_registry.h"
#include "util/gbk.h"
#include "web/cookie_store.h"

#include <QDesktopServices>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace xy::test {

// Records the addresses the client opens in the default browser instead of opening them.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open"); }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QStringList opened;
public Q_SLOTS:
    void Open(const QUrl& url) { opened << url.toString(); }
};

class SignInTest : public testing::Test {
protected:
    void SetUp() override {
        app::SetEndProgramHandler([this](int code) { endCode = code; });
        ui::SetMessageHook([this](const ui::MessageRequest& request) {
            messages << request;
            return answerYes;
        });
        CookieStore::Instance().Clear();
    }

    void TearDown() override {
        client.reset();
        app::SetEndProgramHandler({});
        ui::SetMessageHook({});
        ui::SetNobodyToClick(false);
    }

    // editConfig may change the settings the simulator wrote for the client.
    void StartAgainst(sim::SimulatorOptions options,
                      const QString& signInHelper = QStringLiteral(XY_SIGNIN_HELPER),
                      const std::function<void(QByteArray&)>& editConfig = {}) {
        simulator = std::make_unique<sim::Simulator>(options);
        ASSERT_TRUE(simulator->StartInThread()) << simulator->ErrorText().toStdString();
        const QString configFile = dir.filePath(QStringLiteral("config.ini"));
        ASSERT_TRUE(WriteEditedClientConfig(*simulator, configFile, editConfig));
        const app::WorkingFolder folder =
            app::MakeWorkingFolder(dir.filePath(QStringLiteral("work")), configFile);
        settings = std::make_unique<app::SettingsFiles>(folder.settings);
        client = std::make_unique<app::ClientApp>(
            app::ClientApp::Options{folder, app::LoadServiceSettings(configFile), settings.get(),
                                    signInHelper, packetLogFile});
        client->Start();
    }

    QString MainTitle() const {
        auto* main = client->Windows().Main();
        return main ? main->windowTitle() : QString();
    }

    // The status log, also before the main window shows it.
    QString RunLog() const { return QString::fromStdString(Utf8FromGbk(client->Log().Content())); }

    QString LogText() const {
        auto* main = client->Windows().Main();
        return main ? main->StatusLog()->toPlainText() : QString();
    }

    QTemporaryDir dir;
    QString packetLogFile;
    UrlRecorder urls;
    std::unique_ptr<sim::Simulator> simulator;
    std::unique_ptr<app::SettingsFiles> settings;
    std::unique_ptr<app::ClientApp> client;
    std::optional<int> endCode;
    QList<ui::MessageRequest> messages;
    bool answerYes = false;
};

} // namespace xy::test
