// The pet bag window against the game simulator: the list of pets and their pictures.

#include "pet_bag_fixture.h"

#include <gtest/gtest.h>

using namespace xy;
using namespace std::chrono_literals;
using namespace xy::pet_bag_test;

namespace {

// OpenBag returns once the pictures are shown and three candidate rows are in, so the checks below
// read a finished window and need no waits of their own.
TEST_F(PetBagOnSimulator, OpeningTheBagShowsTheSixPetsWithTheirPictures) {
    OpenBag();
    EXPECT_TRUE(Bag()->isVisible());
    // Count sends a marker request and waits for it to arrive, so a second list request sent while
    // opening would be counted here too.
    EXPECT_EQ(Count(kPetBagList), 1u);

    const QStringList names = {
        QStringLiteral("喵喵"),     QStringLiteral("小火猴"),
        QStringLiteral("格斗小六"), QStringLiteral("格斗小七"),
        QStringLiteral("火爆猴"),   QStringFromGbk(ctx.reference.PetName("988"))};
    const QStringList levels = {QStringLiteral("32|126\\88"),  QStringLiteral("18|98\\71"),
                                QStringLiteral("25|110\\80"),  QStringLiteral("12|76\\60"),
                                QStringLiteral("45|150\\120"), QStringLiteral("8|40\\33")};
    // Slots are numbered from 1 and the expected lists from 0, hence slot - 1.
    for (int slot = 1; slot <= 6; ++slot) {
        EXPECT_EQ(Bag()->SlotNickname(slot)->text(), names[slot - 1]) << slot;
        EXPECT_EQ(Bag()->SlotLevel(slot)->text(), levels[slot - 1]) << slot;
        EXPECT_TRUE(Bag()->SlotPicture(slot)->HasPicture()) << slot;
    }
    // Slot 1's details.
    EXPECT_EQ(Text("宠物_宠物名称"), QStringLiteral("喵喵"));
    EXPECT_EQ(Text("宠物_序号"), QStringLiteral("001"));
    EXPECT_EQ(Text("宠物_等级"), QStringLiteral("32"));
    EXPECT_EQ(Text("宠物_性别"), QStringLiteral("雄♂"));
    EXPECT_EQ(Text("宠物_经验"), QStringLiteral("241\\18241"));
    EXPECT_EQ(Text("宠物_技能_名称1"), QStringLiteral("猫之手"));
    EXPECT_EQ(Text("宠物_技能_PP1"), QStringLiteral("30"));
    EXPECT_EQ(Text("宠物_技能_名称4"), QStringLiteral("舍身爆破"));
    EXPECT_TRUE(Bag()->LargePicture()->HasPicture());
    EXPECT_FALSE(Bag()->FirstButton()->isEnabled());
    // The simulator offers the skills the pet does not know yet.
    EXPECT_EQ(Bag()->CandidateList()->Cell(2, 0), QStringLiteral("合金战神"));
    // Rows count from 0, so row 2 is the last of the three that OpenBag waited for.
    EXPECT_EQ(Bag()->CandidateList()->Cell(2, 1), QStringLiteral("04A1"));

    const auto candidates = simulator->FramesWithCommand(kSkillCandidates);
    ASSERT_EQ(candidates.size(), 1u);
    // The two literals join into 0000000101, a payload of five bytes.
    EXPECT_EQ(candidates[0].payload.toHex().toUpper(), QByteArray("000000010"
                                                                  "1"));

    // The pictures came from the resource server into the cache; the records hold them too.
    EXPECT_EQ(simulator->WebCallCount("/res/combat/icons/240-.png"), 1);
    EXPECT_EQ(simulator->WebCallCount("/res/combat/icons/001-.png"), 1);
    // The cache names the file after the species number alone: 240-.png on the server becomes
    // 240.jpg here.
    const QFileInfo cached(QDir(pictures.path()).filePath(QStringLiteral("240.jpg")));
    EXPECT_GE(cached.size(), 100);
    EXPECT_FALSE(ctx.petBag.Get().Slot(6).picture.isEmpty());
}

// A list of no pets empties the slots; a count of 7 or more is no list of pets either, and the
// detail view stays as it was.
TEST_F(PetBagOnSimulator, ListsWithoutPets) {
    OpenBag();
    struct Case {
        const char* what;
        char count;
        QString detailName;
    };
    // The order matters: count 7 must run while the details still show 喵喵. After count 0 the name
    // is empty, and a view left alone would look the same as one cleared.
    const Case cases[] = {{"count 7", 7, QStringLiteral("喵喵")}, {"count 0", 0, QString()}};
    for (const Case& c : cases) {
        QSignalSpy pictures(controller.get(), &play::PetBagController::picturesShown);
        const std::size_t candidateRequests = Count(kSkillCandidates);
        // The count is the byte at offset 8, behind eight zero bytes. The 0x11 filler after it
        // must not turn up in any slot.
        simulator->SendFrame(kPetBagList, QByteArray(8, '\0') + QByteArray(1, c.count) +
                                              QByteArray(200, '\x11'));
        // The signal comes for a list without pets as well, so it marks the end of handling in
        // both cases.
        ASSERT_TRUE(pictures.wait(kWait)) << c.what;
        for (int slot = 1; slot <= 6; ++slot) {
            EXPECT_EQ(Bag()->SlotNickname(slot)->text(), QString()) << c.what << slot;
            EXPECT_EQ(Bag()->SlotLevel(slot)->text(), QStringLiteral("|")) << c.what << slot;
            EXPECT_FALSE(Bag()->SlotPicture(slot)->HasPicture()) << c.what << slot;
        }
        EXPECT_EQ(Text("宠物_宠物名称"), c.detailName) << c.what;
        // Opening the bag asked for candidates once; count 7 leaves the total at 1 and count 0
        // raises it to 2.
        EXPECT_EQ(Count(kSkillCandidates) - candidateRequests, c.count == 0 ? 1u : 0u) << c.what;
    }
    EXPECT_EQ(Text("宠物_经验"), QStringLiteral("\\"));
}

// The path tells which request a body answered, so a picture in a record can be traced to its
// species.
QByteArray PictureBody(const QByteArray& path) {
    return path + QByteArray(120, '.');
}

// An older list's pictures that come late replace nothing of the newer list's.
TEST_F(PetBagOnSimulator, LatePicturesOfAnOlderListAreDropped) {
    // Every picture is answered with a body naming its path; the older list's comes late.
    test::LoopbackHttpServer pictureServer;
    pictureServer.SetResponder([](const test::ReceivedRequest& request) {
        return test::LoopbackHttpServer::Response(200, "OK", PictureBody(request.target));
    });
    pictureServer.PauseAnswersTo({"/res/combat/icons/988-.png"}, 300);
    // The picture server is fixed when the controller is built, so a new controller is needed. The
    // binding refers to the old one and goes first.
    binding.reset();
    controller.reset();
    MakeController(pictureServer.Base().toStdString());
    windows->Open(ui::WindowKind::PetBag);
    // Builds a whole frame with one pet for SendRaw; 0x0001E240 is 123456, the account number the
    // fixture logs in with.
    auto list = [](std::uint16_t species) {
        sim::Pet pet;
        pet.species = species;
        return sim::BuildPetBagList(0x0001E240, {pet});
    };
    QSignalSpy shown(controller.get(), &play::PetBagController::picturesShown);
    simulator->SendRaw(list(988)); // its picture comes slowly
    // The first list must have been read before the second is sent, or there would be no older
    // list whose picture could come late.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctx.petBag.Get().Slot(1).number == "988"; }, kWait));
    simulator->SendRaw(list(240));
    ASSERT_TRUE(shown.wait(kWait));
    const QByteArray newer = PictureBody("/res/combat/icons/240-.png");
    EXPECT_EQ(ctx.petBag.Get().Slot(1).picture, newer);

    // Without this wait the last checks could pass merely because the late answer had not been
    // sent yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pictureServer.PausedAnswersSent() == 1; }, kWait));
    // Nothing should happen now, so there is no signal to wait for; the pause gives the client
    // time to handle the late answer.
    QTest::qWait(200);
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(ctx.petBag.Get().Slot(1).picture, newer);
}

// The second list is requested straight through the sender. The web count staying at 1 shows that
// its picture came from the cache.
TEST_F(PetBagOnSimulator, ASecondListTakesTheCachedPictures) {
    OpenBag();
    QSignalSpy pictures(controller.get(), &play::PetBagController::picturesShown);
    RequestPetBag(ctx.sender);
    ASSERT_TRUE(pictures.wait(kWait));
    EXPECT_EQ(simulator->WebCallCount("/res/combat/icons/001-.png"), 1);
    EXPECT_TRUE(Bag()->SlotPicture(1)->HasPicture());
}

} // namespace
