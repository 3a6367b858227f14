/*
 * Starts the battle loop, polls until the log shows a reconnection and the battle counter has
 * moved on from there, saves the main window, then stops the loop and polls until it is idle.
 */
#include "reconnect_capture.h"

#include "demo/capture_wait.h"

#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"
#include "util/delay.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

namespace xy::app {

namespace {

constexpr double kDemoClock = 0.05;
constexpr int kBattlesAfter = 2;
constexpr int kWaitPolls = 600; // a minute

} // namespace

void CaptureReconnection(ui::WindowRegistry& windows, RunContext& ctx, const WildBattleModel& model,
                         bool reconnectionOn, std::function<void(QWidget*, const QString&)> save,
                         std::function<void()> done) {
    ui::WildBattleWindow* window = windows.WildBattle();
    // The start button also stops a running loop, so the run begins only from one that is not
    // running.
    if (!reconnectionOn || window == nullptr || windows.Main() == nullptr ||
        model.Loop().IsRunning()) {
        done();
        return;
    }
    SetTimeScale(kDemoClock);
    // Wrapping done puts the normal clock back on each exit below that calls it.
    done = [done] {
        SetTimeScale(1.0);
        done();
    };
    ui::WindowRegistry* all = &windows;
    const WildBattleModel* wild = &model;
    window->StartButton()->click();
    // The battle count when the log first shows the reconnection.
    auto countAtReconnection = std::make_shared<int>(-1);
    // The count sits behind a shared pointer because WhenReady copies the predicate from poll to
    // poll and the copies must see the same value. If the text is first seen at 7 battles, the
    // wait ends at 9.
    const auto foughtAgain = [all, &ctx, countAtReconnection] {
        ui::MainWindow* main = all->Main();
        if (main == nullptr)
            return true;
        if (*countAtReconnection < 0 &&
            main->StatusLog()->toPlainText().contains(QStringLiteral("重新连接成功")))
            *countAtReconnection = ctx.automation.wildBattleCount.load();
        return *countAtReconnection >= 0 &&
               ctx.automation.wildBattleCount.load() >= *countAtReconnection + kBattlesAfter;
    };
    WhenReady(
        all, foughtAgain,
        [=] {
            if (ui::MainWindow* main = all->Main())
                save(main, QStringLiteral("reconnect-status-log"));
            ui::WildBattleWindow* running = all->WildBattle();
            // Pressing the button on a loop that has already stopped would start it again.
            if (running == nullptr || !wild->Loop().IsRunning()) {
                done();
                return;
            }
            running->StartButton()->click();
            WhenReady(
                all, [all, wild] { return !all->WildBattle() || wild->Loop().IsIdle(); }, done,
                kWaitPolls / 3);
        },
        kWaitPolls);
}

} // namespace xy::app
