// The profile model: every money and online time the server sends is shown, repeats included.

#include "models/profile_model.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace xy;

namespace {

TEST(ProfileModel, EveryValueTellsTheViewsAlsoWhenItRepeats) {
    ProfileModel model;
    QSignalSpy money(&model, &ProfileModel::moneyChanged);
    QSignalSpy online(&model, &ProfileModel::onlineTimeChanged);
    model.SetMoney(QStringLiteral("1200"));
    model.SetMoney(QStringLiteral("1200"));
    model.SetOnlineTime(QStringLiteral("3小时"));
    EXPECT_EQ(money.count(), 2);
    EXPECT_EQ(money.back().front().toString(), QStringLiteral("1200"));
    EXPECT_EQ(online.count(), 1);
    EXPECT_EQ(model.Money(), QStringLiteral("1200"));
    EXPECT_EQ(model.OnlineTime(), QStringLiteral("3小时"));
}

} // namespace
