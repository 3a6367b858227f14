// The accounts window's widgets: which buttons each row's state allows, what the clicked buttons
// send to a client (as the client's channel records it), folders added and removed through the
// buttons and kept in the list's file, and closing the window while clients it started still run.

#include "accounts_window_fixture.h"
#include "fake_channel.h"
#include "ui/message_box.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>

#include <set>
#include <vector>

using namespace xy;
using namespace xy::test;
using Column = xy::accounts::AccountsModel::Column;
using namespace Qt::StringLiterals;

// Puts one client in each state side by side, then selects the rows one after another and compares
// the enabled buttons with the table of cases.
TEST_F(AccountsWindowTest, EnablesTheButtonsThatMakeSenseForTheSelectedRow) {
    // One row of the table. When answers is empty, state also decides the setup: 无应答 gets a
    // channel that is silent, while 未运行 gets no channel at all.
    struct Case {
        const char* folder;
        std::optional<control::Status> answers; // none: no client, or a silent one
        QString state;
        std::set<QString> enabled;
    };
    // A running loop offers stopLoop in place of startWild, whichever loop it is and also while
    // reconnecting. A client signing in or cut off without a loop offers neither. One that is
    // ending leaves only removeFolder, even though it still names its loop.
    const std::vector<Case> cases = {
        {"no-client", std::nullopt, u"未运行"_s, {u"launchClient"_s, u"removeFolder"_s}},
        {"signing-in",
         ClientStatus(u"signing-in"_s),
         u"登录中"_s,
         {u"showClient"_s, u"quitClient"_s, u"removeFolder"_s}},
        {"idle",
         ClientStatus(u"logged-in"_s),
         u"已登录"_s,
         {u"startWild"_s, u"showClient"_s, u"quitClient"_s, u"removeFolder"_s}},
        {"fighting",
         ClientStatus(u"logged-in"_s, u"wild"_s),
         u"已登录"_s,
         {u"stopLoop"_s, u"showClient"_s, u"quitClient"_s, u"removeFolder"_s}},
        {"temple",
         ClientStatus(u"logged-in"_s, u"temple-2"_s),
         u"已登录"_s,
         {u"stopLoop"_s, u"showClient"_s, u"quitClient"_s, u"removeFolder"_s}},
        {"reconnecting",
         ClientStatus(u"reconnecting"_s, u"wild"_s),
         u"重新连接中"_s,
         {u"stopLoop"_s, u"showClient"_s, u"quitClient"_s, u"removeFolder"_s}},
        {"lost",
         ClientStatus(u"connection-lost"_s),
         u"连接断开"_s,
         {u"showClient"_s, u"quitClient"_s, u"removeFolder"_s}},
        {"ending", ClientStatus(u"ending"_s, u"wild"_s), u"正在退出"_s, {u"removeFolder"_s}},
        {"silent", std::nullopt, u"无应答"_s, {u"removeFolder"_s}},
    };
    QStringList folders;
    // Held by pointer so that a fake stays at its address while the vector grows, and alive until
    // the test ends.
    std::vector<std::unique_ptr<FakeChannel>> channels;
    for (const Case& c : cases) {
        const QString folder = Folder(QString::fromLatin1(c.folder));
        folders.append(folder);
        if (c.answers) {
            channels.push_back(std::make_unique<FakeChannel>(folder, *c.answers));
            ASSERT_TRUE(channels.back()->Listen());
        } else if (c.state == u"无应答"_s) {
            channels.push_back(std::make_unique<FakeChannel>(folder, control::Status{}));
            ASSERT_TRUE(channels.back()->StopAnswering());
        }
    }
    OpenWindow(folders);

    // Nothing selected: only what needs no row.
    EXPECT_TRUE(Enabled().empty());
    EXPECT_TRUE(Button(u"addFolder"_s)->isEnabled());
    // Needs a wait because the button depends on the model having found that the first folder has
    // no client.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Button(u"launchAll"_s)->isEnabled(); }, 10000))
        << "one folder has no client";

    // The index ties a case to its folder and to its table row, so the table must keep the order
    // in which the folders were opened.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].folder);
        ASSERT_TRUE(WaitForState(folders[static_cast<qsizetype>(i)], cases[i].state))
            << Shown(folders[static_cast<qsizetype>(i)], Column::StateColumn).toStdString();
        // Selected by a click on its row, as a player would.
        QTableView* table = m_window->Table();
        // visualRect gives viewport coordinates, which is why the click below goes to the viewport
        // and not to the table itself.
        const QRect cell =
            table->visualRect(table->model()->index(static_cast<int>(i), Column::StateColumn));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(m_window->SelectedFolder(), folders[static_cast<qsizetype>(i)]);
        // Whole sets are compared, so a button enabled by mistake fails the case just as a missing
        // one does.
        EXPECT_EQ(Enabled(), cases[i].enabled);
    }
}

// Drives one client through start, stop, show and quit, while a second logged-in client stands by
// to prove that requests go to the selected row alone.
TEST_F(AccountsWindowTest, ButtonsSendTheirRequestsToTheSelectedClient) {
    const QString playing = Folder(u"playing"_s);
    const QString other = Folder(u"other"_s);
    control::Status status = ClientStatus(u"logged-in"_s);
    status.account = u"100001"_s;
    FakeChannel channel(playing, status);
    FakeChannel otherChannel(other, ClientStatus(u"logged-in"_s));
    ASSERT_TRUE(channel.Listen());
    ASSERT_TRUE(otherChannel.Listen());
    OpenWindow({playing, other});
    ASSERT_TRUE(WaitForState(playing, u"已登录"_s));
    m_window->SelectFolder(playing);

    auto message = [&] { return m_window->findChild<QLabel*>(u"message"_s)->text(); };
    Click(u"startWild"_s);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return channel.Count(control::RequestKind::Start) == 1; }, 10000));
    // The row follows the client: fighting now, so it may be stopped and not started again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Button(u"stopLoop"_s)->isEnabled(); }, 10000));
    EXPECT_FALSE(Button(u"startWild"_s)->isEnabled());
    EXPECT_EQ(Shown(playing, Column::LoopColumn), u"刷野"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return message() == u"playing：刷野 已执行。"_s; }, 10000))
        << message().toStdString();

    Click(u"stopLoop"_s);
    // Waiting until the loop has ended on the row before the next click keeps the requests in a
    // definite order for the exact comparison at the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Button(u"startWild"_s)->isEnabled(); }, 10000));
    Click(u"showClient"_s);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return channel.Count(control::RequestKind::Show) == 1; }, 10000));
    // 结束 asks first; answered No, nothing is sent.
    QList<ui::MessageRequest> asked;
    // Captured by reference in the hook, so changing it later changes what the next question is
    // answered with. The hook stands in for the message box and its return value is the player's
    // Yes or No.
    bool answer = false;
    ui::SetMessageHook([&](const ui::MessageRequest& request) {
        asked.append(request);
        return answer;
    });
    Click(u"quitClient"_s);
    // Checked right after the click without a wait: the question is asked while the click is still
    // being handled.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, ui::MessageKind::YesNo);
    EXPECT_TRUE(asked[0].text.contains(u"结束 playing 的客户端吗"_s))
        << asked[0].text.toStdString();
    // There is no event to wait for when nothing should happen, so the event loop gets 300 ms in
    // which a wrongly sent request would arrive.
    QTest::qWait(300);
    EXPECT_EQ(channel.Count(control::RequestKind::Quit), 0);
    answer = true;
    Click(u"quitClient"_s);
    EXPECT_EQ(asked.size(), 2);
    ASSERT_TRUE(WaitForState(playing, u"正在退出"_s));
    // The full list in order, with a single Quit although quitClient was clicked twice, since the
    // first click was answered No.
    EXPECT_EQ(channel.requests, (QList<control::RequestKind>{
                                    control::RequestKind::Start, control::RequestKind::Stop,
                                    control::RequestKind::Show, control::RequestKind::Quit}));
    EXPECT_TRUE(otherChannel.requests.isEmpty());
    EXPECT_EQ(Enabled(), (std::set<QString>{u"removeFolder"_s}));
}

TEST_F(AccountsWindowTest, AddsAndRemovesFoldersThroughTheButtonsAndKeepsThemInTheFile) {
    const QString first = Folder(u"first"_s);
    const QString added = Folder(u"added"_s);
    OpenWindow({first});
    // Returned with a trailing slash. The selection and the saved list are compared with the path
    // without it, so the window has to normalise what the chooser gives.
    m_window->SetFolderChooser([&](QWidget*) { return added + u"/"_s; });

    Click(u"addFolder"_s);
    ASSERT_EQ(Model()->rowCount(), 2);
    EXPECT_EQ(m_window->SelectedFolder(), added);
    // A fresh AccountList reads the file again, so this checks what was saved and not what the
    // window holds in memory.
    EXPECT_EQ(accounts::AccountList(ListFile()).IndexOf(added), 1);
    ASSERT_TRUE(WaitForState(added, u"未运行"_s));

    // The same folder again is refused and said so.
    Click(u"addFolder"_s);
    EXPECT_EQ(Model()->rowCount(), 2);
    EXPECT_TRUE(m_window->findChild<QLabel*>(u"message"_s)->text().contains(u"已在列表中"_s));

    m_window->SelectFolder(first);
    Click(u"removeFolder"_s);
    ASSERT_EQ(Model()->rowCount(), 1);
    const accounts::AccountList saved(ListFile());
    // With the first folder removed, the added one moves up from index 1 to index 0 in the file
    // too.
    ASSERT_EQ(saved.Folders().size(), 1);
    EXPECT_EQ(saved.Folders()[0].path, added);
}

// Covers both ways a link could bring in a second row: from a list file that already holds both
// names, and through the add button.
TEST_F(AccountsWindowTest, AFolderReachedThroughALinkIsOneRowAndCountedOnce) {
    const QString real = Folder(u"real"_s);
    const QString link = m_dir.filePath(u"link"_s);
    ASSERT_TRUE(QFile::link(real, link));
    // Listed once under each name by hand.
    WriteFile(ListFile(),
              ("[folders]\nsize=2\n1\\path=" + real + "\n2\\path=" + link + "\n").toUtf8());
    control::Status status = ClientStatus(u"logged-in"_s, u"wild"_s);
    status.expPerHour = 1000;
    FakeChannel channel(real, status);
    ASSERT_TRUE(channel.Listen());
    // No folders are passed, so the one row must come from the file written above, where two
    // entries lead to the same folder.
    OpenWindow({});
    EXPECT_EQ(m_window->findChild<QTableView*>()->model()->rowCount(), 1);
    ASSERT_TRUE(WaitForState(real, u"已登录"_s));
    // Two rows for the same client would make this 2000.
    EXPECT_EQ(Model()->ExpPerHourSum(), 1000);

    // Added again through the link: refused and said so.
    m_window->SetFolderChooser([&](QWidget*) { return link; });
    Click(u"addFolder"_s);
    EXPECT_EQ(Model()->rowCount(), 1);
    EXPECT_TRUE(m_window->findChild<QLabel*>(u"message"_s)->text().contains(u"已在列表中"_s));
}

// One client is a process launched from the window; the other is only a channel the window did not
// start. Closing must concern the first alone, first when the question is answered No and then
// when it is answered Yes.
TEST_F(AccountsWindowTest, ClosingAsksAndEndsOnlyTheClientsItStarted) {
    const QString mine = Folder(u"mine"_s);
    const QString other = Folder(u"other"_s);
    FakeChannel otherChannel(other, ClientStatus(u"logged-in"_s, u"wild"_s));
    ASSERT_TRUE(otherChannel.Listen());
    OpenWindow({mine, other});
    Launcher()->SetProgram(QStringLiteral(XY_FAKE_CLIENT));
    ASSERT_TRUE(WaitForState(mine, u"未运行"_s));

    m_window->SelectFolder(mine);
    // The tick is what puts "--start" and "wild" on the launched client's command line, which the
    // fake client leaves in args.txt with one argument to a line.
    m_window->findChild<QCheckBox*>(u"startWildOnLaunch"_s)->setChecked(true);
    Click(u"launchClient"_s);
    // Shown once the started client answers, so args.txt can be read after this without a wait of
    // its own.
    ASSERT_TRUE(WaitForState(mine, u"登录中"_s));
    EXPECT_TRUE(ReadFile(QDir(mine).filePath(u"args.txt"_s)).contains(u"--start\nwild"_s));
    EXPECT_FALSE(Button(u"launchClient"_s)->isEnabled());
    EXPECT_FALSE(Button(u"removeFolder"_s)->isEnabled()) << "its client runs";

    QList<ui::MessageRequest> asked;
    bool answer = false;
    ui::SetMessageHook([&](const ui::MessageRequest& request) {
        asked.append(request);
        return answer;
    });
    // Set up before the first close, so that it can show both that cancelling emits nothing and
    // that the real closing does.
    QSignalSpy closed(m_window.get(), &accounts::AccountsWindow::closed);

    // Cancelled: the window and its client stay.
    m_window->close();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, ui::MessageKind::YesNo);
    // The question counts 1 client although both rows have one running.
    EXPECT_TRUE(asked[0].text.contains(u"1 个客户端"_s)) << asked[0].text.toStdString();
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_TRUE(Launcher()->HasRunning());
    EXPECT_TRUE(closed.isEmpty());

    // Ended: the client is asked to quit, ends by itself, then the window closes.
    answer = true;
    m_window->close();
    // wait() notices only a signal emitted after it is called. The window must therefore close
    // later, once its client has ended, and not within close() itself.
    ASSERT_TRUE(closed.wait(15000));
    EXPECT_FALSE(m_window->isVisible());
    // The whole file is compared: exactly one quit and nothing else was asked of the client.
    EXPECT_EQ(ReadFile(QDir(mine).filePath(u"requests.txt"_s)), u"quit\n"_s);
    const accounts::LaunchState ended = Launcher()->State(mine);
    EXPECT_EQ(ended.stage, accounts::LaunchState::Stage::Ended);
    EXPECT_EQ(ended.exitStatus, QProcess::NormalExit);
    EXPECT_EQ(ended.exitCode, 0) << "it ended on its own, not by a signal";
    EXPECT_TRUE(otherChannel.requests.isEmpty()) << "a client it did not start is left alone";
    // One question for each of the two close() calls; the final closing after the client's end
    // does not ask again.
    EXPECT_EQ(asked.size(), 2);
}

// Each account's plan task in its row, and the plan of one account copied to the accounts ticked.
TEST_F(AccountsWindowTest, ShowsEachAccountsTaskAndCopiesAPlanToTheAccountsTicked) {
    const QString source = Folder(u"source"_s);
    const QString first = Folder(u"first"_s);
    const QString second = Folder(u"second"_s);
    control::Status status = ClientStatus(u"logged-in"_s);
    // Task 2 of 3 in state "running" is what the row turns into "第 2/3 项 进行中". next_start is null
    // here and leaves no trace in that text.
    status.plan = QJsonObject{
        {u"task"_s, 2}, {u"of"_s, 3}, {u"state"_s, u"running"_s}, {u"next_start"_s, QJsonValue()}};
    FakeChannel channel(source, status);
    ASSERT_TRUE(channel.Listen());
    const QByteArray plan = "[plan]\nversion = 1\nrepeat = daily\n[task1]\nkind = credit\n"
                            "project = 2\nuntil = at:23:00\n";
    {
        // The inner scope destroys the QFile, which closes it, so the plan is completely on disk
        // before the window reads it.
        QFile file(QDir(source).filePath(u"plan.ini"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(plan);
    }
    OpenWindow({source, first, second});
    ASSERT_TRUE(WaitForState(source, u"已登录"_s));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Shown(source, Column::PlanColumn) == u"第 2/3 项 进行中"_s; }, 10000))
        << Shown(source, Column::PlanColumn).toStdString();
    // Without a client to tell of a plan, the cell is a dash.
    EXPECT_EQ(Shown(first, Column::PlanColumn), u"—"_s);

    m_window->SelectFolder(source);
    Click(u"copyPlan"_s);
    // Found right after the click, so the dialog has to open without blocking; a modal exec()
    // would not return to the test here.
    auto* dialog = m_window->findChild<QDialog*>(u"copyPlanDialog"_s);
    ASSERT_NE(dialog, nullptr);
    auto* targets = dialog->findChild<QListWidget*>(u"copyPlanTargets"_s);
    ASSERT_NE(targets, nullptr);
    ASSERT_EQ(targets->count(), 2); // not the account it copies from
    EXPECT_EQ(targets->item(0)->text(), u"first"_s);
    // The targets follow the list order with the source left out, so item 0 is first and item 1 is
    // second.
    targets->item(1)->setCheckState(Qt::Checked); // second only
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // The copy must match the source's text in full, with no rewriting of keys or order, and it is
    // there as soon as OK has been clicked.
    EXPECT_EQ(ReadFile(QDir(second).filePath(u"plan.ini"_s)), QString::fromUtf8(plan));
    EXPECT_FALSE(QFile::exists(QDir(first).filePath(u"plan.ini"_s)));
    EXPECT_EQ(m_window->findChild<QLabel*>(u"message"_s)->text(), u"计划已复制到 1 个账号"_s);

    // The closed dialog goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(m_window->findChild<QDialog*>(u"copyPlanDialog"_s), nullptr);

    // A plan that cannot be read is not handed on.
    {
        QFile file(QDir(first).filePath(u"plan.ini"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A task kind that the plan reader does not accept, which makes the whole plan unfit for
        // copying.
        file.write("[task1]\nkind = fishing\n");
    }
    m_window->SelectFolder(first);
    Click(u"copyPlan"_s);
    dialog = m_window->findChild<QDialog*>(u"copyPlanDialog"_s);
    ASSERT_NE(dialog, nullptr);
    targets = dialog->findChild<QListWidget*>(u"copyPlanTargets"_s);
    // Every other account is ticked this time, source and second among them, so a bad plan would
    // have somewhere to go.
    for (int i = 0; i < targets->count(); ++i)
        targets->item(i)->setCheckState(Qt::Checked);
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    // The second account still has the plan from the first copy: a refused copy leaves the
    // targets' files as they were.
    EXPECT_EQ(ReadFile(QDir(second).filePath(u"plan.ini"_s)), QString::fromUtf8(plan));
    EXPECT_TRUE(m_window->findChild<QLabel*>(u"message"_s)->text().contains(u"计划文件有误"_s));
}
