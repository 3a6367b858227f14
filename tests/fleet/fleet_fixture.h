#pragma once

// A fleet root in a temporary folder (made only when the first account is), a supervisor over it
// asking its clients every 100 ms, and stand-in client programs: the accounts window's fake
// client (steered by files in its folder) or a shell script that counts its starts, writes a line
// and ends with the code in its folder's file "code".

#include "accounts/client_launcher.h"
#include "fleet/account_folders.h"
#include "fleet/fleet_supervisor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace xy::test {

class FleetFixture : public testing::Test {
protected:
    QString Root() const { return m_dir.filePath(QStringLiteral("fleet")); }

    QString Account(const QString& name) {
        const QString path = QDir(Root()).filePath(name);
        QDir().mkpath(path);
        return QFileInfo(path).canonicalFilePath();
    }

    static void Write(const QString& folder, const QString& name, const QByteArray& text) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    static QString Read(const QString& folder, const QString& name) {
        QFile file(QDir(folder).filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static bool Started(const QString& folder) {
        return QFile::exists(QDir(folder).filePath(QStringLiteral("args.txt")));
    }

    // The script stand-in: every start adds a line to starts.txt.
    QString CountingClient() {
        const QString path = m_dir.filePath(QStringLiteral("counting-client.sh"));
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "echo start >> \"$2/starts.txt\"\n"
                     "echo \"last words of start $(wc -l < \"$2/starts.txt\")\"\n"
                     "exit \"$(cat \"$2/code\")\"\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    static int Starts(const QString& folder) {
        return static_cast<int>(Read(folder, QStringLiteral("starts.txt")).count(u'\n'));
    }

    // The supervisor over the root, started.
    void Supervise(const QString& program, int signInsAtOnce = 3,
                   fleet::FolderDefaults defaults = {},
                   const std::function<void(accounts::ClientLauncher*)>& more = {}) {
        QDir().mkpath(Root());
        m_folders = std::make_unique<fleet::AccountFolders>(Root(), QString(), defaults);
        m_supervisor = std::make_unique<fleet::FleetSupervisor>(m_folders.get());
        m_supervisor->Launcher()->SetProgram(program);
        m_supervisor->Launcher()->SetSignInsAtOnce(signInsAtOnce);
        // Restart waits of 30 ms, 60 ms, … instead of 30 s, 60 s, ….
        m_supervisor->SetWaitScale(0.001);
        if (more)
            more(m_supervisor->Launcher());
        m_supervisor->Start(100, 500);
        m_folders->Watch(200);
    }

    void TearDown() override {
        if (!m_supervisor)
            return;
        bool ended = false;
        QObject::connect(m_supervisor.get(), &fleet::FleetSupervisor::ended,
                         [&ended] { ended = true; });
        m_supervisor->EndAll();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));
        m_supervisor.reset();
        m_folders.reset();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<fleet::AccountFolders> m_folders;
    std::unique_ptr<fleet::FleetSupervisor> m_supervisor;
};

} // namespace xy::test
