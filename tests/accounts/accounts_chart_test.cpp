// The accounts window's plot comes from a library of its own, loaded when the plot is first
// shown: before that, Qt Charts is not in the process. (A suite of its own: no other test may
// have shown the plot first.)

#include "accounts/accounts_window.h"
#include "accounts/chart_panel.h"
#include "accounts_fixture.h"
#include "fake_channel.h"

#include <QPushButton>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

bool ChartsLibraryMapped() {
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Charts");
}

} // namespace

class AccountsChartTest : public AccountsFixture {};

TEST_F(AccountsChartTest, LoadsQtChartsOnlyWhenThePlotIsFirstShown) {
    const QString first = Folder(u"first"_s);
    const QString second = Folder(u"second"_s);
    control::Status status = ClientStatus(u"logged-in"_s, u"wild"_s);
    status.account = u"100001"_s;
    status.expPerHour = 4000;
    FakeChannel firstChannel(first, status);
    status.account = u"100002"_s;
    status.expPerHour = 6000;
    FakeChannel secondChannel(second, status);
    ASSERT_TRUE(firstChannel.Listen());
    ASSERT_TRUE(secondChannel.Listen());
    Open({first, second});
    accounts::AccountsWindow window(Controller());
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Model()->ExpHistory().size() == 2; }, 10000));

    EXPECT_FALSE(ChartsLibraryMapped());
    EXPECT_EQ(window.Chart()->Chart(), nullptr);
    EXPECT_FALSE(window.Chart()->isVisible());

    auto* button = window.findChild<QPushButton*>(u"chartButton"_s);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(window.Chart()->isVisible());
    ASSERT_NE(window.Chart()->Chart(), nullptr) << "the library lies beside the programs";
    EXPECT_EQ(window.Chart()->Chart()->objectName(), u"expChart"_s);
    EXPECT_TRUE(ChartsLibraryMapped());
    // The choice is kept for the next start.
    EXPECT_TRUE(accounts::AccountList(ListFile()).ChartShown());

    // New samples are drawn; the plot stays when hidden and shown again.
    Model()->SampleNow();
    QWidget* chart = window.Chart()->Chart();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(window.Chart()->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(window.Chart()->Chart(), chart);
    EXPECT_FALSE(window.grab().isNull());
}
