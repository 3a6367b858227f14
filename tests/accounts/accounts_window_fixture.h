#pragma once

// The accounts window over the fixture's list and controller, shown, with its buttons found and
// clicked by object name as a player would click them.

#include "accounts/accounts_window.h"
#include "accounts_fixture.h"
#include "ui/message_box.h"

#include <QPushButton>
#include <QStringList>
#include <QTest>

#include <memory>
#include <set>

namespace xy::test {

// The buttons that act on the selected row.
inline const QStringList kRowButtons = {
    QStringLiteral("removeFolder"), QStringLiteral("launchClient"), QStringLiteral("startWild"),
    QStringLiteral("stopLoop"),     QStringLiteral("showClient"),   QStringLiteral("quitClient")};

class AccountsWindowTest : public AccountsFixture {
protected:
    void OpenWindow(const QStringList& folders) {
        Open(folders);
        m_window = std::make_unique<accounts::AccountsWindow>(Controller());
        m_window->show();
    }
    QPushButton* Button(const QString& name) const {
        return m_window->findChild<QPushButton*>(name);
    }
    // The row buttons that are enabled.
    std::set<QString> Enabled() const {
        std::set<QString> enabled;
        for (const QString& name : kRowButtons) {
            if (Button(name)->isEnabled())
                enabled.insert(name);
        }
        return enabled;
    }
    bool WaitForState(const QString& folder, const QString& state) {
        return QTest::qWaitFor(
            [&] { return Shown(folder, accounts::AccountsModel::StateColumn) == state; }, 10000);
    }
    void Click(const QString& name) {
        QPushButton* button = Button(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void TearDown() override {
        ui::SetMessageHook({});
        m_window.reset();
        AccountsFixture::TearDown();
    }

    std::unique_ptr<accounts::AccountsWindow> m_window;
};

} // namespace xy::test
