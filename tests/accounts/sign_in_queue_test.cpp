// Clients started from the accounts window sign in one after another: with a stand-in client
// program whose sign-in the test finishes, the next process starts only once the one before it
// has reported a phase past signing-in, has ended, or has had its time.

#include "accounts/client_ended_news.h"
#include "accounts_fixture.h"
#include "fake_channel.h"
#include "push/push_outbox.h"
#include "tests/support/loopback_http_server.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <QElapsedTimer>

using namespace xy;
using namespace xy::test;
using Column = xy::accounts::AccountsModel::Column;
using namespace Qt::StringLiterals;

class SignInQueueTest : public AccountsFixture {
protected:
    void OpenWithStandIn(const QStringList& folders, int signInLimitMs, int atOnce = 1) {
        Open(folders);
        Launcher()->SetProgram(QStringLiteral(XY_FAKE_CLIENT));
        Launcher()->SetSignInLimit(signInLimitMs);
        Launcher()->SetSignInsAtOnce(atOnce);
        // Only a folder known to have no client may be started.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const QString& folder : folders) {
                    if (RowOf(folder).reach != accounts::AccountRow::Reach::NoClient)
                        return false;
                }
                return true;
            },
            10000));
    }
    static bool Started(const QString& folder) {
        return QFile::exists(QDir(folder).filePath(u"args.txt"_s));
    }
    static QStringList Arguments(const QString& folder) {
        return ReadFile(QDir(folder).filePath(u"args.txt"_s)).split(u'\n', Qt::SkipEmptyParts);
    }
    bool WaitForState(const QString& folder, const QString& state) {
        return QTest::qWaitFor([&] { return Shown(folder, Column::StateColumn) == state; }, 15000);
    }
};

TEST_F(SignInQueueTest, StartsTheNextOnlyOnceTheOneBeforeHasSignedInOrEnded) {
    const QString first = Folder(u"first"_s);
    const QString second = Folder(u"second"_s);
    const QString third = Folder(u"third"_s);
    OpenWithStandIn({first, second, third}, accounts::ClientLauncher::kSignInLimitMs);
    m_list->SetConfig(u"/srv/xingye/config.ini"_s);

    ASSERT_EQ(Controller()->LaunchAll(true), 3);
    EXPECT_EQ(Shown(second, Column::StateColumn), u"排队中"_s);
    EXPECT_EQ(Shown(third, Column::StateColumn), u"排队中"_s);
    // A waiting folder can be neither started again nor taken off the list.
    EXPECT_FALSE(accounts::ActionsFor(RowOf(third)).launch);
    EXPECT_FALSE(accounts::ActionsFor(RowOf(third)).remove);

    ASSERT_TRUE(WaitForState(first, u"登录中"_s));
    EXPECT_EQ(Arguments(first),
              (QStringList{u"--workdir"_s, first, u"--config"_s, u"/srv/xingye/config.ini"_s,
                           u"--start"_s, u"wild"_s}));
    EXPECT_FALSE(Started(second));
    EXPECT_FALSE(Started(third));

    // Signed in: the second comes; the third still waits while the second signs in.
    WriteFile(QDir(first).filePath(u"phase"_s), "logged-in");
    ASSERT_TRUE(WaitForState(second, u"登录中"_s));
    EXPECT_EQ(Shown(first, Column::StateColumn), u"已登录"_s);
    EXPECT_EQ(Shown(third, Column::StateColumn), u"排队中"_s);
    EXPECT_FALSE(Started(third));

    // The second ends before signing in: its exit code shows and the third comes.
    WriteFile(QDir(second).filePath(u"exit-code"_s), "3");
    ASSERT_TRUE(WaitForState(second, u"已结束（退出码 3）"_s));
    EXPECT_EQ(RowOf(second).launch.exitCode, 3);
    ASSERT_TRUE(WaitForState(third, u"登录中"_s));
    EXPECT_TRUE(accounts::ActionsFor(RowOf(second)).launch) << "it may be started again";
}

// A client from before "watch" (the stand-in with --no-watch) is asked as before, and the queue
// still follows its sign-in.
TEST_F(SignInQueueTest, FollowsTheSignInOfAClientThatCannotBeWatched) {
    const QString first = Folder(u"first"_s);
    const QString second = Folder(u"second"_s);
    OpenWithStandIn({first, second}, accounts::ClientLauncher::kSignInLimitMs);
    Launcher()->SetClientArguments({u"--no-watch"_s});
    ASSERT_EQ(Controller()->LaunchAll(false), 2);
    ASSERT_TRUE(WaitForState(first, u"登录中"_s));
    EXPECT_FALSE(Started(second));
    WriteFile(QDir(first).filePath(u"phase"_s), "logged-in");
    WriteFile(QDir(first).filePath(u"battles"_s), "4");
    ASSERT_TRUE(WaitForState(second, u"登录中"_s));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Shown(first, Column::BattlesColumn) == u"4"_s; }, 15000));
    EXPECT_EQ(Shown(first, Column::StateColumn), u"已登录"_s);
}

// By default three sign-ins run at once; the fourth client starts as soon as one of them is
// done.
TEST_F(SignInQueueTest, ThreeSignInsRunAtOnceByDefault) {
    QStringList folders;
    for (const QString& name : {u"a"_s, u"b"_s, u"c"_s, u"d"_s})
        folders << Folder(name);
    OpenWithStandIn(folders, accounts::ClientLauncher::kSignInLimitMs,
                    accounts::ClientLauncher::kSignInsAtOnce);
    EXPECT_EQ(accounts::ClientLauncher::kSignInsAtOnce, 3);
    ASSERT_EQ(Controller()->LaunchAll(false), 4);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(WaitForState(folders[i], u"登录中"_s)) << i;
    EXPECT_EQ(Shown(folders[3], Column::StateColumn), u"排队中"_s);
    EXPECT_FALSE(Started(folders[3]));
    WriteFile(QDir(folders[1]).filePath(u"phase"_s), "logged-in");
    ASSERT_TRUE(WaitForState(folders[3], u"登录中"_s));
    EXPECT_EQ(Shown(folders[0], Column::StateColumn), u"登录中"_s);
}

TEST_F(SignInQueueTest, GivesUpWaitingForASignInAfterItsTimeLimit) {
    const QString first = Folder(u"first"_s);
    const QString second = Folder(u"second"_s);
    OpenWithStandIn({first, second}, 1500);

    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(Controller()->LaunchAll(false), 2);
    ASSERT_TRUE(WaitForState(first, u"登录中"_s));
    EXPECT_EQ(Shown(second, Column::StateColumn), u"排队中"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Started(second); }, 10000));
    // Qt's coarse timers may fire up to 5 % early.
    EXPECT_GE(clock.elapsed(), 1400);
    // The second row's client opens its main window one cascade step away from the first's.
    EXPECT_EQ(Arguments(second), (QStringList{u"--workdir"_s, second, u"--cascade"_s, u"1"_s}));
    EXPECT_EQ(Shown(first, Column::StateColumn), u"登录中"_s) << "still signing in";
}

TEST_F(SignInQueueTest, NeverStartsAClientWhereTheFoldersChannelAlreadyAnswers) {
    const QString taken = Folder(u"taken"_s);
    const QString free = Folder(u"free"_s);
    OpenWithStandIn({taken, free}, accounts::ClientLauncher::kSignInLimitMs);
    // A client this window did not start comes up after the window last looked.
    FakeChannel elsewhere(taken, ClientStatus(u"logged-in"_s));
    ASSERT_TRUE(elsewhere.Listen());
    Launcher()->Launch(taken, {});
    Launcher()->Launch(free, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Started(free); }, 10000));
    EXPECT_FALSE(Started(taken));
    EXPECT_EQ(Launcher()->State(taken).stage, accounts::LaunchState::Stage::None);
    ASSERT_TRUE(WaitForState(taken, u"已登录"_s));
}

namespace {

// client-ended goes out through the push channels of the client's own folder.
TEST_F(SignInQueueTest, AClientThatEndsByItselfIsToldThroughItsFoldersPushChannels) {
    xy::test::LoopbackHttpServer receiver;
    const QString alone = Folder(u"alone"_s);
    const QString asked = Folder(u"asked"_s);
    for (const QString& folder : {alone, asked})
        WriteFile(QDir(folder).filePath(u"options.ini"_s),
                  u"[push]\nwebhook_url = %1/hook\n"_s.arg(receiver.Base()).toUtf8());
    OpenWithStandIn({alone, asked}, 500);
    ASSERT_TRUE(Controller()->Launch(alone, false));
    ASSERT_TRUE(Controller()->Launch(asked, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Started(alone) && Started(asked); }, 15000));

    WriteFile(QDir(alone).filePath(u"exit-code"_s), "5");
    ASSERT_TRUE(WaitForState(alone, u"已结束（退出码 5）"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return receiver.Requests().size() == 1; }, 10000));
    const QJsonObject message = QJsonDocument::fromJson(receiver.Requests()[0].body).object();
    EXPECT_EQ(message["event"].toString(), u"client-ended");
    EXPECT_EQ(message["figures"].toObject()["exit_code"].toInt(), 5);
    EXPECT_TRUE(message["text"].toString().contains(u"退出码 5"));

    // One the window asked to end is no news, whatever its exit code (as the window's quit
    // request notes it).
    Launcher()->NoteQuitAsked(asked);
    WriteFile(QDir(asked).filePath(u"exit-code"_s), "1");
    ASSERT_TRUE(WaitForState(asked, u"已结束（退出码 1）"_s));
    QTest::qWait(300);
    EXPECT_EQ(receiver.Requests().size(), 1);
}

// Several clients ended by themselves while their folders' service hangs: closing the accounts
// window waits for all their messages within one deadline, not one folder after another.
TEST_F(SignInQueueTest, TheMessagesOfEveryFolderEndWithinOneDeadline) {
    xy::test::LoopbackHttpServer stalled;
    stalled.SetStalled(true);
    constexpr int kFolders = 3;
    auto news = std::make_unique<accounts::ClientEndedNews>();
    for (int i = 0; i < kFolders; ++i) {
        const QString folder = Folder(u"ended-%1"_s.arg(i));
        WriteFile(QDir(folder).filePath(u"options.ini"_s),
                  u"[push]\nwebhook_url = %1/hook\n"_s.arg(stalled.Base()).toUtf8());
        news->Tell(folder, 5, false);
    }
    ASSERT_TRUE(stalled.WaitForRequests(kFolders, std::chrono::seconds(10)));
    QElapsedTimer ending;
    ending.start();
    news.reset();
    EXPECT_LE(ending.elapsed(), push::PushOutbox::kFlushMs + 1000);
}

} // namespace
