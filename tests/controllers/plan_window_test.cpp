// The window 计划 through its real widgets: opened from the tools menu (Ctrl+J), a task of each
// kind added with the lists the client knows, one edited, moved and removed, the daily repeat
// chosen, the plan started and stopped; plan.ini written at each change and read back.

#include "bind/plan_binding.h"
#include "bind/window_loop_views.h"
#include "play/plan_controller.h"
#include "tests/controllers/windowed_loops.h"
#include "tests/session/fake_shell.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/plan_window.h"
#include "ui/window_registry.h"
#include "util/gbk.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

// The fixture joins real widgets to a plan controller with no server behind them: loops, starter
// and plan share one RunContext that nothing here connects, so a started task stays at its
// preparation. A choice made in the task dialog goes through planView to the controller and into
// plan.ini in the temporary folder, where FilePlan() reads it back. A test sets window itself
// after OpenFromMenu(), as Dialog() and Cell() use it.
class PlanWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // Message texts are gathered here, so a test can check both what was said and that nothing
        // was said.
        ui::SetMessageHook([this](const ui::MessageRequest& request) {
            messages << request.text;
            return true;
        });
        windows = std::make_unique<ui::WindowRegistry>(
            ui::WindowRegistry::Options{u"星野王国挂机助手"_s, nullptr, false});
        main = windows->OpenMainWindow();
        loops = std::make_unique<test::WindowedLoops>(ctx, log, shell, *windows, wildModel,
                                                      fastModel, creditModel);
        // The starter is built over the loops and MakePlan() takes the starter's callbacks, so
        // loops, starter and plan must be made in this order.
        starter = std::make_unique<bind::WindowLoopStarter>(*windows, ctx, log, loops->Loops());
        plan = MakePlan();
        BindPlan();
        // What the 刷野 window has listed.
        wildModel.SetViewOpen(true);
        // The slot text is number and name. The dialog offers it whole, while the plan keeps the
        // name only: "240|小火猴" becomes "小火猴" in the table and the file.
        wildModel.SetMonsterSlot(0, u"013|火苗龙"_s);
        wildModel.SetMonsterSlot(1, u"240|小火猴"_s);
        wildModel.SetSkillSlot(0, u"撞击"_s);
        wildModel.SetSkillSlot(1, u"火焰喷发"_s);
    }
    void TearDown() override {
        // Released in the reverse order of building, and before the hook is removed, so a message
        // raised while closing still lands in messages.
        planView.reset();
        plan.reset();
        starter.reset();
        loops.reset();
        windows.reset();
        // The hook captures this, so it must not outlive the fixture.
        ui::SetMessageHook({});
    }
    // Each controller made here works on the same folder, so a second one finds the plan.ini that
    // the first one wrote.
    std::unique_ptr<play::PlanController> MakePlan() {
        return std::make_unique<play::PlanController>(folder.path(), ctx, log, starter->Starter());
    }
    // The window 计划 over the plan, and its entry in the tools menu.
    void BindPlan() {
        // When the plan is replaced, the old planView has to be reset before it, as it was built
        // over that plan.
        planView = std::make_unique<bind::PlanBinding>(*plan, *windows, wildModel, ctx);
        planView->AddMenuEntry(*main);
    }

    ui::PlanWindow* OpenFromMenu() {
        // The entry is found by its text. A missing entry is not reported here, so callers check
        // the returned window for null.
        for (QAction* action : main->ToolsMenu()->actions())
            if (action->text() == u"计划"_s) {
                EXPECT_EQ(action->shortcut(), QKeySequence(u"Ctrl+J"_s));
                action->trigger();
            }
        return planView->Window();
    }
    // The click returns with the dialog still open, which lets the test fill it in. The pointer is
    // fetched anew for each click and not used after OK.
    ui::PlanTaskDialog* Dialog(QPushButton* button) {
        button->click();
        return window->TaskDialog();
    }
    // Choosing by text also proves that the list offers it. The fatal assertion leaves this helper
    // only; the calling test goes on.
    static void Choose(QComboBox* box, const QString& text) {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
    }
    // A cell without an item reads as empty text, so a wrong row fails the comparison instead of
    // crashing.
    QString Cell(int row, int column) const {
        QTableWidgetItem* item = window->Table()->item(row, column);
        return item != nullptr ? item->text() : QString();
    }
    // Reads the file and not the controller's model, which proves that a change was really
    // written.
    plan::Plan FilePlan() const {
        const plan::PlanRead read = plan::LoadPlan(plan->Path());
        EXPECT_TRUE(read.Ok());
        return read.plan;
    }

    // Deleted with the fixture, so each test begins in an empty folder without a plan.ini.
    QTemporaryDir folder;
    RunContext ctx;
    StatusLog log;
    test::FakeShell shell;
    WildBattleModel wildModel;
    FastLevellingModel fastModel;
    CreditFarmingModel creditModel;
    std::unique_ptr<ui::WindowRegistry> windows;
    ui::MainWindow* main = nullptr;
    std::unique_ptr<test::WindowedLoops> loops;
    std::unique_ptr<bind::WindowLoopStarter> starter;
    std::unique_ptr<play::PlanController> plan;
    std::unique_ptr<bind::PlanBinding> planView;
    // Borrowed from planView, and null until a test assigns it.
    ui::PlanWindow* window = nullptr;
    QStringList messages;
};

TEST_F(PlanWindowTest, TasksOfEachKindAreAddedEditedMovedAndRemovedAndThePlanIsStarted) {
    window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u"计划"_s);
    EXPECT_EQ(window->Table()->rowCount(), 0);

    // A wild task on map 20101 against a listed monster, from 08:00 for 20 battles.
    ui::PlanTaskDialog* dialog = Dialog(window->AddButton());
    ASSERT_NE(dialog, nullptr);
    Choose(dialog->KindBox(), u"刷野"_s);
    Choose(dialog->MapBox(), u"20101 英雄神殿一层"_s);
    Choose(dialog->MonsterBox(), u"240|小火猴"_s);
    Choose(dialog->SkillBox(), u"火焰喷发"_s);
    Choose(dialog->UntilBox(), u"次数"_s);
    // One count box serves battles, level and minutes; the end chosen in UntilBox gives the number
    // its unit.
    dialog->UntilCountBox()->setValue(20);
    Choose(dialog->StartBox(), u"不早于"_s);
    dialog->StartAtBox()->setTime(QTime(8, 0));
    dialog->OkButton()->click();

    dialog = Dialog(window->AddButton());
    Choose(dialog->KindBox(), u"急速刷级"_s);
    Choose(dialog->MethodBox(), u"单瓦双暴-万神殿1"_s);
    dialog->PetBox()->setEditText(u"喵喵"_s);
    Choose(dialog->UntilBox(), u"第一只宠物等级"_s);
    dialog->UntilCountBox()->setValue(40);
    dialog->OkButton()->click();

    dialog = Dialog(window->AddButton());
    Choose(dialog->KindBox(), u"刷学分"_s);
    Choose(dialog->ProjectBox(), u"刷魅力 [皇家舞会]"_s);
    Choose(dialog->UntilBox(), u"到时间"_s);
    dialog->UntilAtBox()->setTime(QTime(23, 0));
    dialog->OkButton()->click();

    ASSERT_EQ(window->Table()->rowCount(), 3);
    EXPECT_EQ(Cell(0, ui::PlanWindow::Kind), u"刷野"_s);
    EXPECT_EQ(Cell(0, ui::PlanWindow::Choice), u"地图 20101 · 小火猴 · 技能 火焰喷发"_s);
    EXPECT_EQ(Cell(0, ui::PlanWindow::Until), u"20 次"_s);
    EXPECT_EQ(Cell(0, ui::PlanWindow::Start), u"08:00 起"_s);
    EXPECT_EQ(Cell(0, ui::PlanWindow::State), u"等待"_s);
    EXPECT_EQ(Cell(1, ui::PlanWindow::Choice), u"单瓦双暴-万神殿1 · 喵喵"_s);
    EXPECT_EQ(Cell(2, ui::PlanWindow::Until), u"到 23:00"_s);
    plan::Plan written = FilePlan();
    ASSERT_EQ(written.tasks.size(), 3);
    EXPECT_EQ(written.tasks[0].map, u"20101"_s);
    EXPECT_EQ(written.tasks[0].monster, u"小火猴"_s);
    EXPECT_EQ(written.tasks[0].skill, u"火焰喷发"_s);
    // The outer parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(written.tasks[0].until, (plan::TaskEnd{plan::TaskEnd::Kind::Battles, 20, {}}));
    EXPECT_EQ(written.tasks[0].start.at, QTime(8, 0));
    EXPECT_EQ(written.tasks[1].kind, plan::TaskKind::Temple);
    // Method and project are kept as numbers, not as the names shown: the method chosen above is
    // 2, the credit project 1.
    EXPECT_EQ(written.tasks[1].method, 2);
    EXPECT_EQ(written.tasks[1].pet, u"喵喵"_s);
    EXPECT_EQ(written.tasks[2].project, 1);
    EXPECT_EQ(written.tasks[2].until.at, QTime(23, 0));

    // Edited: the credit task for 90 minutes.
    window->Table()->selectRow(2);
    dialog = Dialog(window->EditButton());
    ASSERT_NE(dialog, nullptr);
    // The dialog opens with the selected task's own values, so changing the end alone keeps the
    // project.
    EXPECT_EQ(dialog->ProjectBox()->currentText(), u"刷魅力 [皇家舞会]"_s);
    Choose(dialog->UntilBox(), u"分钟"_s);
    dialog->UntilCountBox()->setValue(90);
    dialog->OkButton()->click();
    EXPECT_EQ(Cell(2, ui::PlanWindow::Until), u"90 分钟"_s);

    // Moved up before the temple, then the wild task removed.
    window->Table()->selectRow(2);
    // The rows wild, temple, credit become wild, credit, temple; removing row 0 then leaves
    // credit, temple.
    window->UpButton()->click();
    EXPECT_EQ(Cell(1, ui::PlanWindow::Kind), u"刷学分"_s);
    window->Table()->selectRow(0);
    window->RemoveButton()->click();
    ASSERT_EQ(window->Table()->rowCount(), 2);
    EXPECT_EQ(Cell(0, ui::PlanWindow::Kind), u"刷学分"_s);
    EXPECT_EQ(Cell(1, ui::PlanWindow::Kind), u"急速刷级"_s);

    // Every day.
    window->RepeatBox()->setFocus();
    // A key press counts as the user's choice, so the box emits activated, which setCurrentIndex()
    // does not. Up picks the entry above the one shown at first.
    QTest::keyClick(window->RepeatBox(), Qt::Key_Up);
    EXPECT_EQ(window->RepeatBox()->currentText(), u"每天重复"_s);

    written = FilePlan();
    ASSERT_EQ(written.tasks.size(), 2);
    EXPECT_EQ(written.repeat, plan::Repeat::Daily);
    EXPECT_EQ(written.tasks[0].kind, plan::TaskKind::Credit);
    EXPECT_EQ(written.tasks[0].until, (plan::TaskEnd{plan::TaskEnd::Kind::Minutes, 90, {}}));
    EXPECT_EQ(written.tasks[1].kind, plan::TaskKind::Temple);
    // Read back by a new client in the same folder.
    EXPECT_EQ(MakePlan()->Model().GetPlan(), written);

    // Started: the first task prepares (the client is not connected); edits wait for the stop.
    window->StartButton()->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(window->StartButton()->text(), u"停止计划"_s);
    EXPECT_EQ(Cell(0, ui::PlanWindow::State), u"进行中"_s);
    EXPECT_FALSE(window->AddButton()->isEnabled());
    EXPECT_FALSE(window->RemoveButton()->isEnabled());
    EXPECT_EQ(window->StateLabel()->text(), u"计划运行中"_s);
    window->StartButton()->click();
    EXPECT_EQ(window->StartButton()->text(), u"开始计划"_s);
    // Checked right after the click with no wait: the stop takes effect at once, and the task goes
    // back to waiting instead of counting as failed.
    EXPECT_EQ(Cell(0, ui::PlanWindow::State), u"等待"_s);
    EXPECT_TRUE(window->AddButton()->isEnabled());
}

TEST_F(PlanWindowTest, AFileThatCannotBeReadIsSaidAndNotRun) {
    {
        // The block closes the file, so its text is on disk before the new controller reads it.
        QFile file(folder.filePath(u"plan.ini"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The unknown kind stands on the second line, which is the line number the logged message
        // must name.
        file.write("[task1]\nkind = fishing\n");
    }
    planView.reset();
    plan = MakePlan();
    BindPlan();
    // The log holds GBK bytes, so the expected text is converted before the search.
    EXPECT_NE(
        log.Content().find(GbkFromQString(u"计划文件 plan.ini 第 2 行：kind 应为 wild、temple "
                                          u"或 credit"_s)),
        std::string::npos);
    window = OpenFromMenu();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->StateLabel()->text().contains(u"kind 应为"_s));
    window->StartButton()->click();
    EXPECT_EQ(messages, QStringList{u"计划无法开始：计划文件有误"_s});
    EXPECT_EQ(plan->StatusJson().toObject().value("state"_L1).toString(), u"failed"_s);

    // A new plan saved from the window keeps the old file beside it.
    ui::PlanTaskDialog* dialog = Dialog(window->AddButton());
    // Only the kind is chosen; the dialog's defaults for the rest already make a task that can be
    // saved and read back.
    Choose(dialog->KindBox(), u"刷学分"_s);
    dialog->OkButton()->click();
    EXPECT_TRUE(QFile::exists(folder.filePath(u"plan.ini.bad"_s)));
    EXPECT_EQ(FilePlan().tasks.size(), 1);
    EXPECT_TRUE(plan->StatusJson().isObject());
}

// A plan written into the folder from outside (the accounts window's copy) is read again at once
// while the plan does not run, else once it has stopped.
TEST_F(PlanWindowTest, APlanCopiedIntoTheFolderIsReadOnceThePlanDoesNotRun) {
    plan::Plan copied;
    copied.tasks = {plan::PlanTask{}};
    copied.tasks[0].kind = plan::TaskKind::Credit;
    // Written past the controller, which has to notice the change by itself; the wait below runs
    // the event loop it needs for that.
    ASSERT_TRUE(plan::SavePlan(plan->Path(), copied));
    ASSERT_TRUE(QTest::qWaitFor([&] { return plan->Model().GetPlan() == copied; }, 5000));

    ASSERT_TRUE(plan->Start());
    copied.tasks.append(plan::PlanTask{});
    ASSERT_TRUE(plan::SavePlan(plan->Path(), copied));
    const Text line = GbkFromQString(u"计划文件已改变，计划停止后生效"_s);
    // Waiting for this line first shows that the change was seen. The single task checked next is
    // then a plan held back, not a change still unnoticed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.Content().find(line) != Text::npos; }, 5000));
    EXPECT_EQ(plan->Model().GetPlan().tasks.size(), 1);
    plan->Stop();
    // No wait here: Stop() has already taken over the changed file when it returns.
    EXPECT_EQ(plan->Model().GetPlan(), copied);
}

} // namespace
