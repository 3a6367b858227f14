/*
 * Sets up a simulator, a config file and a work folder for each test, then lets the test start and
 * end clients in that folder as often as it needs. The simulator, the folder and what earlier runs
 * left in it outlast a client, while the cookie jar is emptied before each start, so a later run
 * can only build on what is on disk. End codes and message boxes are caught by hooks and stored in
 * the fixture instead of ending or blocking the test. They carry over from run to run until a test
 * resets them.
 */
#pragma once

// One client run after another in a working folder, against the game simulator with the real
// sign-in helper, as a new process would begin each: the fixture of the kept sign-in's runs.

#include "app/client_app.h"
#include "play/control_bridge.h"
#include "app/end_program.h"
#include "app/settings_files.h"
#include "app/sign_in_browser.h"
#include "sim/simulator.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/window_registry.h"
#include "util/exit_codes.h"
#include "web/cookie_store.h"
#include "web/kept_sign_in.h"

#include "tests/support/news_recorder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace xy::test {

// A file that cannot be opened reads as empty, so a test that checks for absent text should first
// assert that the result is not empty.
inline QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class KeptSignInRun : public testing::Test {
protected:
    void SetUp() override {
        app::SetEndProgramHandler([this](int code) { endCode = code; });
        ui::SetMessageHook([this](const ui::MessageRequest& request) {
            messages << request.text;
            return false;
        });
        CookieStore::Instance().Clear();
        sim::SimulatorOptions options;
        options.autoSignIn = true; // ticks 记住我
        options.autoSignInDelayMs = 200;
        simulator = std::make_unique<sim::Simulator>(options);
        ASSERT_TRUE(simulator->StartInThread()) << simulator->ErrorText().toStdString();
        configFile = dir.filePath(QStringLiteral("config.ini"));
        ASSERT_TRUE(simulator->WriteClientConfig(configFile));
        work = dir.filePath(QStringLiteral("work"));
        ASSERT_TRUE(QDir().mkpath(work));
    }
    void TearDown() override {
        // The client goes first, while the hooks are still set: an end or a message during its
        // destruction still reaches this fixture.
        client.reset();
        app::SetEndProgramHandler({});
        ui::SetMessageHook({});
        CookieStore::Instance().Clear();
    }

    void WriteOptions(const QByteArray& text) {
        // WriteOnly truncates, so each call replaces the whole options file.
        QFile file(QDir(work).filePath(QStringLiteral("options.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // One run of the client, as a new process would begin it: an empty cookie jar.
    // unattended: nobody to click (--start or --unattended); exitForSignIn:
    // --exit-when-sign-in-needed; noSignInWindow: --unattended itself.
    void StartClient(bool unattended = false, bool exitForSignIn = false,
                     bool noSignInWindow = false) {
        // The old client must be gone before settings is replaced below, because it was given a
        // raw pointer to them.
        client.reset();
        CookieStore::Instance().Clear();
        const app::WorkingFolder folder = app::MakeWorkingFolder(work, configFile);
        settings = std::make_unique<app::SettingsFiles>(folder.settings);
        app::ClientApp::Options options{folder,         app::LoadServiceSettings(configFile),
                                        settings.get(), QStringLiteral(XY_SIGNIN_HELPER),
                                        packetLogFile,  {},
                                        unattended,     exitForSignIn,
                                        noSignInWindow};
        client = std::make_unique<app::ClientApp>(std::move(options));
        // Set between construction and Start, so that news from the very start is recorded.
        client->Context().news.store(&news);
        client->Start();
    }
    void EndClient() {
        if (client)
            client->Context().news.store(nullptr);
        client.reset();
    }

    QString LogText() const {
        // Empty until the main window exists, which lets WaitLoggedIn poll from the start; client
        // itself must not be null.
        auto* main = client->Windows().Main();
        return main ? main->StatusLog()->toPlainText() : QString();
    }
    bool WaitLoggedIn(int timeoutMs = 60000) {
        // qWaitFor keeps this thread's events running, which the client needs to get on.
        return QTest::qWaitFor([&] { return LogText().contains(QStringLiteral("登录成功")); },
                               timeoutMs);
    }
    // The first run signs in through the helper's browser and keeps the sign-in.
    void SignInOnce() {
        StartClient();
        ASSERT_TRUE(WaitLoggedIn());
        ASSERT_NE(client->Browser(), nullptr);
        ASSERT_TRUE(QFileInfo::exists(KeptFile()));
        EndClient();
    }

    QString KeptFile() const { return QDir(work).filePath(KeptSignIn::FileName()); }
    QString BrowserFolder() const { return QDir(work).filePath(KeptSignIn::BrowserFolderName()); }

    QTemporaryDir dir;
    QString configFile;
    QString work;
    // Empty unless a test sets it before StartClient, which passes it on.
    QString packetLogFile;
    NewsRecorder news;
    std::unique_ptr<sim::Simulator> simulator;
    std::unique_ptr<app::SettingsFiles> settings;
    std::unique_ptr<app::ClientApp> client;
    std::optional<int> endCode;
    QStringList messages;
};

} // namespace xy::test
