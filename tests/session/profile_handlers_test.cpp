// The player and scene handlers with a fresh run, a recording view and the wire in a buffer.

#include "game/profile_packets.h"
#include "session/profile_handlers.h"
#include "tests/game/profile_texts.h"
#include "tests/session/fake_shell.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

// Turns each call into a short string in call order, so a test can compare the whole list at once
// and an extra, missing or reordered call fails it.
class RecordingView : public ProfileView {
public:
    void ShowMoney(const QString& money) override { calls << u"money "_s + money; }
    void ShowOnlineTime(const QString& onlineTime) override { calls << u"online "_s + onlineTime; }
    void ClearWildMonsterSlots() override { calls << u"clear monsters"_s; }
    // Just the size of the list is recorded; the entries themselves are checked through
    // ctx.wildMonsters.
    void ShowWildMonsters(const WildMonsterList& monsters) override {
        calls << QStringLiteral("monsters %1").arg(monsters.size());
    }
    // The first and last layer are enough to tell two sets apart, such as 11…19 from 21…29.
    void FetchAvatar(const std::array<Text, 9>& layerIds) override {
        calls << QStringLiteral("avatar %1…%2")
                     .arg(QString::fromStdString(layerIds[0]), QString::fromStdString(layerIds[8]));
    }
    QStringList calls;
};

class ProfileHandlers : public testing::Test {
protected:
    void SetUp() override {
        ctx.reference.LoadReferenceData(ReferenceText());
        // 0001E240 is the account number 123456 in hex; the expected requests carry it right after
        // the command.
        ctx.session.Replace({.loginKey = "00",
                             .accountNumber = "123456",
                             .sessionPrefix = "0001E240",
                             .awardQueryTail = {}});
        ctx.profile.Update([](PlayerProfile& profile) {
            profile.nickname = GbkFromUtf8("小明");
            profile.titleNumber = "7";
        });
        // A known starting scene, code 0048 being hex for 72, lets a test tell an untouched scene
        // from a replaced one.
        ctx.scene.Set({"0048", "72", GbkFromUtf8("竞技场大厅")});
        wire.open(QIODevice::WriteOnly);
        ctx.sender.SetConnection(&wire);
    }

    RunContext ctx;
    StatusLog log;
    FakeShell shell;
    RecordingView view;
    // The handlers reach the fixture's own members through this, so their effects can be read from
    // ctx, log, shell and view after a call.
    ProfileTarget target{ctx, log, shell, view};
    QBuffer wire;
};

TEST_F(ProfileHandlers, ASceneChangeSetsSceneAndTitleAndEmptiesTheMonsterSlots) {
    ctx.wildMonsters.Set({{"0001", "001", GbkFromUtf8("喵喵")}});
    // Map 25 is 0x19, hence the code "0019"; the name is found in the reference data loaded by
    // SetUp.
    OnSceneChange(target, SceneChangeText(25));
    const SceneRecord scene = ctx.scene.Get();
    EXPECT_EQ(scene.mapCode, "0019");
    EXPECT_EQ(scene.mapNumber, "25");
    EXPECT_EQ(scene.mapName, GbkFromUtf8("星野银行"));
    EXPECT_EQ(shell.title, u"星野王国挂机助手： 小明[123456]  7  星野银行 （25）"_s);
    EXPECT_EQ(view.calls, QStringList{u"clear monsters"_s});
    // The old scene's monsters stay until the new scene's list arrives.
    EXPECT_EQ(ctx.wildMonsters.Get().size(), 1u);
}

// The name comes back empty, so the two blanks before it and the one after it meet.
TEST_F(ProfileHandlers, AMapWithoutARowLeavesThreeBlanksBeforeTheParenthesis) {
    OnSceneChange(target, SceneChangeText(20101));
    EXPECT_EQ(ctx.scene.Get().mapName, "");
    EXPECT_EQ(shell.title, u"星野王国挂机助手： 小明[123456]  7   （20101）"_s);
}

// The text goes to the log alone: scene 72 from SetUp must survive, and neither the title nor the
// monster slots may be touched.
TEST_F(ProfileHandlers, ANoticeIsLoggedAndLeavesSceneAndTitle) {
    OnSceneChange(target, ZoneFrameText(0x00030004, ConcatTexts("0000FF000000",
                                                                GbkHex("该地图暂未开放"), "00")));
    EXPECT_EQ(log.Content(), GbkFromUtf8("·该地图暂未开放\r\n\r\n"));
    EXPECT_EQ(ctx.scene.Get().mapNumber, "72");
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_TRUE(view.calls.isEmpty());
}

TEST_F(ProfileHandlers, DetailsStartTheAvatarOnceAndAlwaysAskForTheOnlineTime) {
    const unsigned layers[9] = {11, 12, 13, 14, 15, 16, 17, 18, 19};
    const unsigned others[9] = {21, 22, 23, 24, 25, 26, 27, 28, 29};
    OnPlayerDetails(target, PlayerDetailsText(1500, layers));
    OnPlayerDetails(target, PlayerDetailsText(2600, others));
    // The second packet brings other layers, yet just its money is shown; the profile keeps the
    // first set, starting with 11.
    EXPECT_EQ(view.calls, (QStringList{u"money 1500"_s, u"avatar 11…19"_s, u"money 2600"_s}));
    const PlayerProfile profile = ctx.profile.Get();
    EXPECT_EQ(profile.money, "2600");
    EXPECT_EQ(profile.avatarFetched, 1);
    EXPECT_EQ(profile.avatarLayerIds[0], "11");
    // Command 00030033, the session prefix, then zero words and no payload. Two details packets
    // must produce two of these.
    const QByteArray onlineTimeRequest =
        QByteArray::fromHex("95270000000300330001E2400000000000000000");
    EXPECT_EQ(wire.data(), onlineTimeRequest + onlineTimeRequest);
}

TEST_F(ProfileHandlers, OnlineTimeAndMonstersReachTheViewAndTheRecord) {
    // 0x0E8D is 3725 seconds, that is 1 hour, 2 minutes and 5 seconds; the seconds are dropped
    // from the text.
    OnOnlineTime(target, ZoneFrameText(0x00030033, "00000000000000000E8D"));
    // Six entries; the last one starts with 00F2, which is the 242 expected below.
    const Text list = ZoneFrameText(
        0x000F0004,
        "00000006000000010A0000000100020A0000000200EE0A0000000300EF0A0000000400F00A00000005"
        "00F20A00000006");
    OnWildMonsterList(target, list);
    EXPECT_EQ(view.calls, (QStringList{u"online 1 小时 2 分"_s, u"monsters 6"_s}));
    const WildMonsterList monsters = ctx.wildMonsters.Get();
    ASSERT_EQ(monsters.size(), 6u);
    EXPECT_EQ(monsters[5].number, "242");
    EXPECT_EQ(monsters[5].name, GbkFromUtf8("火爆猴"));
}

} // namespace
