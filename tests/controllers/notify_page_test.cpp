// The page 通知 of the window 选项, driven through its widgets: a channel added and tested (the
// service's answer shown), a signing robot added with its secrets and saved, the secrets in a
// file of the user's alone and never shown again.

#include "controllers/options_window_controller.h"
#include "push/push_settings.h"
#include "play/push_controller.h"
#include "play/unattended_play_controller.h"
#include "tests/auto/battle_fixture.h"
#include "tests/push/push_fixture.h"
#include "ui/notify_page.h"
#include "ui/options_window.h"
#include "ui/window_registry.h"

#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

// The controllers work here without a game simulator: the page's edits pass through the options
// window into files in a temporary folder and into the PushController, and the receiver takes the
// messages over loopback HTTP. Tests act through clicks and typed keys, then read the labels, the
// files and the received requests.
class NotifyPageTest : public testing::Test {
protected:
    void SetUp() override {
        windows = std::make_unique<ui::WindowRegistry>(
            ui::WindowRegistry::Options{u"星野王国挂机助手"_s, nullptr, false});
        push = std::make_unique<play::PushController>(folder.path(), ctx, log);
        play = std::make_unique<play::UnattendedPlayController>(folder.path(), ctx, log);
        // Only a raw pointer is handed over. The fixture keeps ownership, so push has to outlive
        // play.
        play->SetPush(push.get());
        optionsWindow = std::make_unique<controllers::OptionsWindowController>(*play, *windows);
    }
    void TearDown() override {
        // The window controller refers to play and windows, and play points to push, so each goes
        // before what it uses.
        optionsWindow.reset();
        play.reset();
        windows.reset();
        push.reset();
    }

    // Brings the window to the 通知 page and returns that page. After a save the tests call this
    // again and use the pointer it returns, not the earlier one.
    ui::NotifyPage* OpenPage() {
        optionsWindow->OpenWindow();
        ui::OptionsWindow* window = optionsWindow->Window();
        window->Pages()->setCurrentWidget(window->Notify());
        return window->Notify();
    }
    void Add(ui::NotifyPage* page, push::ServiceKind kind) {
        // The entry is found by the kind stored as its data, so the order and captions of the box
        // do not matter. An unknown kind gives index -1, which selects nothing.
        page->ServiceBox()->setCurrentIndex(page->ServiceBox()->findData(static_cast<int>(kind)));
        QTest::mouseClick(page->AddButton(), Qt::LeftButton);
    }
    // A file that cannot be opened reads as an empty string. A check that some text is absent
    // therefore also passes when the file does not exist.
    QString Read(const QString& name) const {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir folder;
    RunContext ctx;
    StatusLog log;
    std::unique_ptr<ui::WindowRegistry> windows;
    std::unique_ptr<play::PushController> push;
    std::unique_ptr<play::UnattendedPlayController> play;
    std::unique_ptr<controllers::OptionsWindowController> optionsWindow;
    LoopbackHttpServer receiver;
};

TEST_F(NotifyPageTest, AnAddedChannelIsTestedAndShowsTheServicesAnswer) {
    ui::NotifyPage* page = OpenPage();
    EXPECT_EQ(optionsWindow->Window()->Pages()->tabText(0), u"挂机");
    EXPECT_EQ(optionsWindow->Window()->Pages()->tabText(1), u"通知");
    Add(page, push::ServiceKind::Webhook);
    ASSERT_EQ(page->ChannelList()->count(), 1);
    QTest::keyClicks(page->AddressBox(), receiver.Base() + u"/hook"_s);
    QTest::mouseClick(page->TestButton(), Qt::LeftButton);
    // The answer arrives through the event loop some time after the click, so the label is polled.
    // On a timeout the text it holds is printed.
    ASSERT_TRUE(
        WaitFor([&] { return page->AnswerLabel()->text() == u"已送达。HTTP 200：ok"; }, 10000))
        << page->AnswerLabel()->text().toStdString();
    // One press sends one message. The assertion also guards the index 0 used next.
    ASSERT_EQ(receiver.Requests().size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(receiver.Requests()[0].body).object()["event"].toString(),
              u"test");

    // The service is reached but refuses. The page must then show the status together with the
    // service's own words, which is why only the start of the text is fixed and the word
    // maintenance is looked for separately.
    receiver.SetAnswer({500, R"({"error":"maintenance"})"});
    QTest::mouseClick(page->TestButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor(
        [&] {
            return page->AnswerLabel()->text().startsWith(
                u"推送服务没有收下这条消息。HTTP 500："_s);
        },
        10000))
        << page->AnswerLabel()->text().toStdString();
    EXPECT_TRUE(page->AnswerLabel()->text().contains(u"maintenance"));
}

// The test saves three times: with a new secret, with the secret boxes left empty, and after the
// channel is removed. The secret must be stored, kept and finally gone.
TEST_F(NotifyPageTest, SavedSecretsLiveInAFileOfTheUsersAloneAndAreNotShownAgain) {
    ui::NotifyPage* page = OpenPage();
    Add(page, push::ServiceKind::DingTalk);
    QTest::keyClicks(page->KeyBox(), u"dt-secret-token"_s);
    QTest::keyClicks(page->SignBox(), u"SECsigning"_s);
    // The entry chosen by its caption 只报问题 is written to options.ini as events = trouble.
    page->EventsBox()->setCurrentIndex(page->EventsBox()->findText(u"只报问题"_s));
    QTest::keyClicks(page->QuietBox(), u"00:00-07:00"_s);
    QTest::mouseClick(optionsWindow->Window()->SaveButton(), Qt::LeftButton);

    const QString options = Read(u"options.ini"_s);
    EXPECT_TRUE(options.contains(u"[push.dingtalk]\nservice = dingtalk\n"_s))
        << options.toStdString();
    EXPECT_TRUE(options.contains(u"events = trouble"_s));
    EXPECT_TRUE(options.contains(u"quiet = 00:00-07:00"_s));
    // Neither the key nor the signing secret may reach options.ini; they belong in the separate
    // secrets file.
    EXPECT_FALSE(options.contains(u"dt-secret-token"_s));
    EXPECT_FALSE(options.contains(u"SECsigning"_s));
    const QString secretsPath = folder.filePath(push::SecretFileName());
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(secretsPath).constData(), &info), 0);
    // The mask drops the file type bits of st_mode. 0600 leaves reading and writing to the owner
    // and nothing to the group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(Read(push::SecretFileName()).contains(u"dingtalk.key = dt-secret-token"_s));
    // Saving also reaches the running PushController: its settings hold the new channel without
    // being built again.
    ASSERT_EQ(push->Settings().channels.size(), 1u);
    EXPECT_EQ(push->Settings().channels[0].sign, u"SECsigning");
    EXPECT_TRUE(push->Settings().quiet.Active());

    // Opened again: the kept secret stays unseen, and saving again keeps it.
    page = OpenPage();
    ASSERT_EQ(page->ChannelList()->count(), 1);
    EXPECT_TRUE(page->KeyBox()->text().isEmpty());
    // The box is empty, so the placeholder is the only hint in it that a secret is kept.
    EXPECT_FALSE(page->KeyBox()->placeholderText().isEmpty());
    EXPECT_EQ(page->KeyBox()->echoMode(), QLineEdit::Password);
    // Nothing was typed into the key box this time. An empty box must mean that the stored key
    // stays, not that it is erased.
    QTest::mouseClick(optionsWindow->Window()->SaveButton(), Qt::LeftButton);
    EXPECT_TRUE(Read(push::SecretFileName()).contains(u"dingtalk.key = dt-secret-token"_s));

    // Removed: its secrets go with it.
    page = OpenPage();
    // No row is selected by the test first: the only channel has to be the current one when the
    // page opens.
    QTest::mouseClick(page->RemoveButton(), Qt::LeftButton);
    QTest::mouseClick(optionsWindow->Window()->SaveButton(), Qt::LeftButton);
    EXPECT_FALSE(Read(u"options.ini"_s).contains(u"push.dingtalk"_s));
    EXPECT_FALSE(Read(push::SecretFileName()).contains(u"dt-secret-token"_s));
}

} // namespace

namespace {

// The number tells one pet from another and the level is what is compared between lists. The rest
// of the bag is the same in each list.
PetBag BagAtLevel(const char* number, const char* level) {
    PetBag bag = BagWithFirstPet();
    bag.pets[0].number = number;
    bag.pets[0].level = level;
    return bag;
}

// These tests feed bag lists straight to a PushController, with no window, and read the texts that
// reach the webhook.
class LevelUpNews : public testing::Test {
protected:
    void Start(const QString& push) {
        QFile file(folder.filePath(u"options.ini"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The given text follows the webhook line, so its keys fall into the [push] section. An
        // empty text leaves level_up at its default.
        file.write((u"[push]\nwebhook_url = %1/hook\n"_s.arg(receiver.Base()) + push).toUtf8());
        file.close();
        controller = std::make_unique<play::PushController>(folder.path(), ctx, log);
    }
    // The bag lists as the bag list handler hands them on.
    void Lists(std::initializer_list<PetBag> bags) {
        // Call this once per Start, since the controller no longer exists afterwards.
        for (const PetBag& bag : bags)
            controller->PetBagListed(bag);
        controller.reset(); // what is queued goes out
    }
    QStringList Texts() const {
        QStringList texts;
        for (const ReceivedRequest& request : receiver.Requests())
            texts.append(QJsonDocument::fromJson(request.body).object()["text"].toString());
        return texts;
    }

    LoopbackHttpServer receiver;
    QTemporaryDir folder;
    RunContext ctx;
    StatusLog log;
    std::unique_ptr<play::PushController> controller;
};

TEST_F(LevelUpNews, TheFirstPetsNewLevelIsToldWhenAskedFor) {
    Start(u"level_up = true\n"_s);
    // The first list sets the level; another pet made first is no level-up.
    Lists({BagAtLevel("025", "12"), BagAtLevel("025", "12"), BagAtLevel("025", "13"),
           BagAtLevel("031", "20"), BagAtLevel("031", "21")});
    // For 025 the levels 12, 12, 13 give one message. 031 at 20 is another pet and only sets a new
    // starting level, and its 21 gives the second message.
    ASSERT_EQ(Texts().size(), 2) << Texts().join(u'\n').toStdString();
    EXPECT_TRUE(Texts()[0].contains(u"升到了 13 级"));
    EXPECT_TRUE(Texts()[1].contains(u"升到了 21 级"));
}

TEST_F(LevelUpNews, IsOffByDefault) {
    Start({});
    Lists({BagAtLevel("025", "12"), BagAtLevel("025", "13")});
    // The emptiness means something because Lists has already destroyed the controller, so nothing
    // is still waiting to be sent.
    EXPECT_TRUE(receiver.Requests().isEmpty());
}

} // namespace
