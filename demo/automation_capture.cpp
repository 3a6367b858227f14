/*
 * Drives the fast levelling and credit windows through their own buttons and saves pictures while
 * the loops run. The work is a chain of waits: the function returns after the first WhenReady, and
 * the later steps run as callbacks that look each window up again. The time scale is shared, so it
 * is changed at the start and put back just before done.
 */
#include "automation_capture.h"

#include "demo/capture_wait.h"
#include "ui/controls/item_list.h"
#include "ui/credit_window.h"
#include "ui/fast_levelling_window.h"
#include "ui/window_registry.h"
#include "util/delay.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace xy::app {

namespace {

constexpr double kDemoClock = 0.05;
constexpr int kMethodSlot = 2;  // 单瓦双暴-万神殿1: it enters no other scene
constexpr int kProjectSlot = 2; // 刷体能 [夹娃娃机]

} // namespace

void CaptureAutomation(ui::WindowRegistry& windows,
                       std::function<void(QWidget*, const QString&)> save,
                       std::function<void()> done) {
    ui::MainWindow* main = windows.Main();
    if (main == nullptr) {
        done();
        return;
    }
    SetTimeScale(kDemoClock);
    // The callbacks capture by value, which copies a pointer but would try to copy the registry
    // itself if they named the reference.
    ui::WindowRegistry* all = &windows;

    if (!windows.Exists(ui::WindowKind::FastLevelling))
        main->FastLevellingButton()->click();
    if (ui::FastLevellingWindow* fast = windows.FastLevelling()) {
        fast->MethodList()->SetCurrentSlot(kMethodSlot);
        fast->StartButton()->click();
    }
    // The status log is the sign of progress: the wait below ends once the expected text has
    // appeared in it.
    auto logHas = [all](const QString& text) {
        return all->Main() && all->Main()->StatusLog()->toPlainText().contains(text);
    };
    WhenReady(
        all, [logHas] { return logHas(QStringLiteral("次中 |")); },
        [=] {
            // The pictures are taken before the button is clicked again, since that second click
            // stops the run they are meant to show.
            if (ui::FastLevellingWindow* fast = all->FastLevelling())
                save(fast, QStringLiteral("fast-levelling-running"));
            if (ui::MainWindow* shown = all->Main())
                save(shown, QStringLiteral("main-window-fast-levelling"));
            if (ui::FastLevellingWindow* fast = all->FastLevelling())
                fast->StartButton()->click(); // the stop: the run finishes by itself

            if (!all->Exists(ui::WindowKind::Credit))
                all->Main()->CreditButton()->click();
            if (ui::CreditWindow* credit = all->Credit()) {
                credit->ProjectList()->SetCurrentSlot(kProjectSlot);
                credit->StartButton()->click();
            }
            // One cycle claimed and the next one on its way.
            auto farmed = [all] {
                ui::CreditWindow* credit = all->Credit();
                // The text is tested along with the progress, so a bar that is far enough in the
                // first cycle does not count before a total has been shown.
                return credit && !credit->TotalMoney()->text().isEmpty() &&
                       credit->Progress()->value() >= 19;
            };
            WhenReady(all, farmed, [=] {
                if (ui::CreditWindow* credit = all->Credit()) {
                    save(credit, QStringLiteral("credit-window-farming"));
                    credit->StartButton()->click();
                }
                // Restored before done, so that whatever the caller starts next runs at normal
                // speed.
                SetTimeScale(1.0);
                done();
            });
        });
}

} // namespace xy::app
