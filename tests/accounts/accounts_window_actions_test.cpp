// The accounts window's buttons in the player's words: a client's refusal in Chinese, the line
// under the buttons after 启动, 批量添加, and a cascade step for each client started.

#include "accounts_window_fixture.h"
#include "fake_channel.h"

#include <QDir>
#include <QFile>
#include <QLabel>

using namespace xy;
using namespace xy::test;
using Column = xy::accounts::AccountsModel::Column;
using namespace Qt::StringLiterals;

// A client's refusal comes in the channel's terms and is shown in the player's words.
TEST_F(AccountsWindowTest, AClientsRefusalIsShownInChinese) {
    const QString playing = Folder(u"playing"_s);
    FakeChannel channel(playing, ClientStatus(u"logged-in"_s));
    channel.refusal = u"another loop runs (credit)"_s;
    ASSERT_TRUE(channel.Listen());
    OpenWindow({playing});
    ASSERT_TRUE(WaitForState(playing, u"已登录"_s));
    m_window->SelectFolder(playing);
    Click(u"startWild"_s);
    auto message = [&] { return m_window->findChild<QLabel*>(u"message"_s)->text(); };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return message() == u"playing：刷野 失败：另一个循环正在运行（刷学分）"_s; }, 10000))
        << message().toStdString();
}

// The line under the buttons tells of the last click: after 启动, not of the 结束 before it.
TEST_F(AccountsWindowTest, TheLineTellsOfTheLaunchAfterAnEnd) {
    const QString playing = Folder(u"playing"_s);
    FakeChannel channel(playing, ClientStatus(u"logged-in"_s));
    ASSERT_TRUE(channel.Listen());
    OpenWindow({playing});
    Launcher()->SetProgram(QStringLiteral(XY_FAKE_CLIENT));
    ui::SetMessageHook([](const ui::MessageRequest&) { return true; });
    ASSERT_TRUE(WaitForState(playing, u"已登录"_s));
    m_window->SelectFolder(playing);
    auto message = [&] { return m_window->findChild<QLabel*>(u"message"_s)->text(); };
    Click(u"quitClient"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return message() == u"playing：结束 已执行。"_s; }, 10000))
        << message().toStdString();
    channel.Vanish();
    ASSERT_TRUE(WaitForState(playing, u"未运行"_s));
    Click(u"launchClient"_s);
    EXPECT_EQ(message(), u"playing：已启动。"_s);
    ASSERT_TRUE(WaitForState(playing, u"登录中"_s));
    EXPECT_EQ(message(), u"playing：已启动。"_s);
}

// 批量添加: every folder under the one chosen, at once; hidden ones, a working folder's own and
// those listed already are left as they are.
TEST_F(AccountsWindowTest, AddsEveryFolderUnderAChosenOneAtOnce) {
    const QString listed = Folder(u"xingye/account-2"_s);
    for (const char* name : {"account-1", "account-3", ".hidden", "ckwz"})
        ASSERT_TRUE(QDir().mkpath(m_dir.filePath(u"xingye/"_s + QString::fromLatin1(name))));
    WriteFile(m_dir.filePath(u"xingye/config.ini"_s), "[services]\n");
    OpenWindow({listed});
    m_window->SetParentFolderChooser([&](QWidget*) { return m_dir.filePath(u"xingye"_s); });
    Click(u"addFoldersUnder"_s);
    const QString one = accounts::NormalFolder(m_dir.filePath(u"xingye/account-1"_s));
    const QString three = accounts::NormalFolder(m_dir.filePath(u"xingye/account-3"_s));
    ASSERT_EQ(Model()->rowCount(), 3);
    EXPECT_EQ(Model()->Row(1).folder, one);
    EXPECT_EQ(Model()->Row(2).folder, three);
    EXPECT_EQ(m_window->SelectedFolder(), one);
    const QString said = m_window->findChild<QLabel*>(u"message"_s)->text();
    EXPECT_TRUE(said.contains(u"添加 2 个文件夹，1 个已在列表中"_s)) << said.toStdString();
    const accounts::AccountList saved(ListFile());
    ASSERT_EQ(saved.Folders().size(), 3);
    EXPECT_EQ(saved.Folders()[2].path, three);

    // A folder with nothing under it: said so, nothing added.
    m_window->SetParentFolderChooser([&](QWidget*) { return one; });
    Click(u"addFoldersUnder"_s);
    EXPECT_EQ(Model()->rowCount(), 3);
    EXPECT_TRUE(m_window->findChild<QLabel*>(u"message"_s)->text().contains(u"下面没有文件夹"_s));
}

// Each client started from the window opens its main window on a spot of its own: the row's
// place in the list is its cascade step.
TEST_F(AccountsWindowTest, EachLaunchedClientGetsACascadeStepOfItsOwn) {
    const QString first = Folder(u"first"_s);
    const QString second = Folder(u"second"_s);
    const QString third = Folder(u"third"_s);
    OpenWindow({first, second, third});
    Launcher()->SetProgram(QStringLiteral(XY_FAKE_CLIENT));
    Launcher()->SetSignInsAtOnce(3);
    ASSERT_TRUE(WaitForState(third, u"未运行"_s));
    Click(u"launchAll"_s);
    for (const QString& folder : {first, second, third})
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QFile::exists(QDir(folder).filePath(u"args.txt"_s)); }, 10000));
    EXPECT_FALSE(ReadFile(QDir(first).filePath(u"args.txt"_s)).contains(u"--cascade"_s));
    EXPECT_TRUE(ReadFile(QDir(second).filePath(u"args.txt"_s)).contains(u"--cascade\n1\n"_s));
    EXPECT_TRUE(ReadFile(QDir(third).filePath(u"args.txt"_s)).contains(u"--cascade\n2\n"_s));
    EXPECT_TRUE(
        m_window->findChild<QLabel*>(u"message"_s)->text().contains(u"已启动 3 个客户端"_s));
}
