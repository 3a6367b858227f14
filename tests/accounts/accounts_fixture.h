#pragma once

// An accounts list in a temporary folder with its controller, asking the clients every 100 ms and
// giving up on an answer after 500 ms, so that tests see states change within a second.

#include "accounts/account_list.h"
#include "accounts/accounts_controller.h"
#include "accounts/accounts_model.h"
#include "accounts/client_launcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace xy::test {

class AccountsFixture : public testing::Test {
protected:
    static constexpr int kPollMs = 100;
    static constexpr int kAnswerTimeoutMs = 500;

    // A working folder under the test's temporary folder, made, in the list's form.
    QString Folder(const QString& name) {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(path);
        return accounts::NormalFolder(path);
    }

    // A working folder as a new player lists it: neither it nor the folder above it exists yet.
    QString NewFolder(const QString& name) const {
        return accounts::NormalFolder(m_dir.filePath(QStringLiteral("new/") + name));
    }

    QString ListFile() const { return m_dir.filePath(QStringLiteral("accounts.ini")); }

    // The list with these folders, and the controller polling them.
    void Open(const QStringList& folders) {
        m_list = std::make_unique<accounts::AccountList>(ListFile());
        for (const QString& folder : folders)
            m_list->Add(folder);
        m_controller = std::make_unique<accounts::AccountsController>(m_list.get());
        Model()->Start(kPollMs, kAnswerTimeoutMs, 3600'000);
    }

    accounts::AccountsController* Controller() const { return m_controller.get(); }
    accounts::AccountsModel* Model() const { return m_controller->Model(); }
    accounts::ClientLauncher* Launcher() const { return m_controller->Launcher(); }

    // What the table shows for the folder in the column.
    QString Shown(const QString& folder, accounts::AccountsModel::Column column) const {
        const int row = Model()->RowOf(folder);
        return row < 0 ? QStringLiteral("(not listed)")
                       : Model()->index(row, column).data().toString();
    }
    const accounts::AccountRow& RowOf(const QString& folder) const {
        return Model()->Row(Model()->RowOf(folder));
    }

    static QString ReadFile(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static void WriteFile(const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    void TearDown() override {
        // Clients started by a test end with it; waiting for them keeps the next test's folders
        // free.
        if (m_controller && Launcher()->HasRunning()) {
            bool ended = false;
            QObject::connect(Launcher(), &accounts::ClientLauncher::allEnded,
                             [&ended] { ended = true; });
            Launcher()->EndAll(2000);
            EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
        }
        m_controller.reset();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<accounts::AccountList> m_list;
    std::unique_ptr<accounts::AccountsController> m_controller;
};

} // namespace xy::test
