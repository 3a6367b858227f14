/*
 * Runs the wild battle loop for its pictures, as a chain of waits on the event loop: first for
 * monsters and skills to be listed, then for three more battles, last for the loop to become idle
 * after the stop. Each wait has its own limit and goes on when that is used up. The window is
 * looked up afresh after each wait, since it may have closed meanwhile.
 */
#include "wild_battle_capture.h"

#include "demo/capture_wait.h"
#include "play/slot_choice.h"

#include "ui/controls/item_list.h"
#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"
#include "util/delay.h"

#include <QPushButton>

namespace xy::app {

namespace {

constexpr int kBattles = 3;
// The other loops' pictures are taken on the same faster clock: three battles in about a second.
constexpr double kDemoClock = 0.05;

// Polls for limitMs at most.
int Polls(int limitMs) {
    // Whole polls only: 20000 ms gives 200 polls of 100 ms.
    return limitMs / kCapturePollMs;
}

// A list whose first slot is empty counts as not filled yet, whatever follows it.
bool HasItems(const QStringList& slots) {
    return !slots.isEmpty() && !slots.first().isEmpty();
}

} // namespace

void CaptureWildBattle(ui::WindowRegistry& windows, RunContext& ctx, const WildBattleModel& model,
                       std::function<void(QWidget*, const QString&)> save,
                       std::function<void()> done, std::function<void()> whileRunning) {
    ui::MainWindow* main = windows.Main();
    if (main == nullptr) {
        done();
        return;
    }
    // The window can exist while hidden, so visibility is tested too.
    if (windows.WildBattle() == nullptr || !windows.WildBattle()->isVisible())
        main->WildBattleButton()->click();
    SetTimeScale(kDemoClock);
    // Wrapped so that the exits below set the clock back to normal before the caller goes on.
    done = [done] {
        SetTimeScale(1.0);
        done();
    };
    ui::WindowRegistry* all = &windows;
    auto wild = [all] { return all->WildBattle(); };
    const WildBattleModel* loop = &model;
    WhenReady(
        all,
        [wild, loop] {
            return wild() && HasItems(loop->MonsterSlots()) && HasItems(loop->SkillSlots());
        },
        [=, &ctx] {
            ui::WildBattleWindow* window = wild();
            if (window == nullptr) {
                done();
                return;
            }
            window->show();
            // The player's choice, as --start wild makes it: the first monster and skill listed.
            window->MonsterList()->SetCurrentSlot(play::ChooseSlot(loop->MonsterSlots(), {}));
            window->SkillList()->SetCurrentSlot(play::ChooseSlot(loop->SkillSlots(), {}));
            // The count runs on from earlier battles, so the wait is for a difference: from 4, it
            // ends at 7.
            const int before = ctx.automation.wildBattleCount.load();
            window->StartButton()->click();
            WhenReady(
                all,
                [&ctx, before] {
                    return ctx.automation.wildBattleCount.load() >= before + kBattles;
                },
                [=] {
                    if (ui::WildBattleWindow* running = wild())
                        save(running, QStringLiteral("wild-battle-window-running"));
                    if (ui::MainWindow* shown = all->Main())
                        save(shown, QStringLiteral("main-window-battle-log"));
                    // Called before the stop, while the loop may still be fighting.
                    if (whileRunning)
                        whileRunning();
                    // Looked up again because whileRunning may have closed the window or seen the
                    // loop end; the button also starts the loop, so it is pressed only while the
                    // loop runs.
                    ui::WildBattleWindow* running = wild();
                    if (running == nullptr || !loop->Loop().IsRunning()) {
                        done();
                        return;
                    }
                    running->StartButton()->click(); // stop: the battle in progress finishes
                    WhenReady(
                        all, [wild, loop] { return wild() == nullptr || loop->Loop().IsIdle(); },
                        done, Polls(20000));
                },
                Polls(60000));
        },
        Polls(10000));
}

} // namespace xy::app
