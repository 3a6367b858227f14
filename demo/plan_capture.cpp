/*
 * Pictures a plan at work: a three-task demo plan is saved, its window opened and started with the
 * button, and the picture taken once the first task has fought a battle or the wait has run out.
 * The same button then stops the plan, and the window closes when the wild battle loop is idle.
 * The waits poll on the event loop, so CapturePlan returns early and tells the end through done.
 */
#include "plan_capture.h"

#include "bind/plan_binding.h"
#include "demo/capture_wait.h"
#include "play/plan_controller.h"
#include "ui/plan_window.h"
#include "util/delay.h"

#include <QPointer>
#include <QPushButton>

namespace xy::app {

namespace {

// The same faster clock as the other loops' pictures.
constexpr double kDemoClock = 0.05;
constexpr int kWaitPolls = 600; // a minute

// One task of each kind, as a player might plan an evening.
plan::Plan DemoPlan() {
    plan::PlanTask wild;
    wild.kind = plan::TaskKind::Wild;
    wild.map = QStringLiteral("103");
    wild.monster = QStringLiteral("1");
    wild.skill = QStringLiteral("2");
    wild.until = {plan::TaskEnd::Kind::Battles, 20};
    plan::PlanTask temple;
    temple.kind = plan::TaskKind::Temple;
    temple.method = 2;
    temple.until = {plan::TaskEnd::Kind::Level, 40};
    plan::PlanTask credit;
    credit.kind = plan::TaskKind::Credit;
    credit.project = 2;
    credit.until = {plan::TaskEnd::Kind::At, 0, QTime(23, 0)};
    return {plan::Repeat::Once, {wild, temple, credit}};
}

} // namespace

void CapturePlan(play::PlanController& plan, bind::PlanBinding& view, RunContext& ctx,
                 const WildBattleModel& wild, std::function<void(QWidget*, const QString&)> save,
                 std::function<void()> done) {
    // Active is tested first, so a plan already under way is not overwritten by the demo's.
    if (plan.Active() || !plan.Save(DemoPlan())) {
        done();
        return;
    }
    view.OpenWindow();
    QPointer<ui::PlanWindow> window = view.Window();
    if (window == nullptr) {
        done();
        return;
    }
    SetTimeScale(kDemoClock);
    // The closure copies the old done before the assignment, so it calls the caller's function and
    // not itself; the exits below restore the normal clock through it.
    done = [done] {
        SetTimeScale(1.0);
        done();
    };
    play::PlanController* planned = &plan;
    const WildBattleModel* loop = &wild;
    // Taken before the click, so that earlier battles don't count: from 7, the wait needs 8.
    const int before = ctx.automation.wildBattleCount.load();
    window->StartButton()->click();
    const auto firstTaskFights = [planned, &ctx, before] {
        return planned->Model().Status(0).state == plan::TaskState::Running &&
               ctx.automation.wildBattleCount.load() > before;
    };
    WhenReady(
        planned, firstTaskFights,
        [=] {
            if (window == nullptr) {
                done();
                return;
            }
            // No focus frame on the table's first cell in the picture.
            if (QWidget* focused = window->focusWidget())
                focused->clearFocus();
            save(window, QStringLiteral("plan-window"));
            if (planned->Active())
                window->StartButton()->click(); // stop: the battle in progress finishes
            // A third of 600 polls is 200, at 100 ms each 20 seconds; after that the window closes
            // even if the loop is not idle.
            WhenReady(
                planned, [loop] { return loop->Loop().IsIdle(); },
                [window, done] {
                    if (window != nullptr)
                        window->close();
                    done();
                },
                kWaitPolls / 3);
        },
        kWaitPolls);
}

} // namespace xy::app
