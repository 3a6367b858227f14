#pragma once

// The window 计划 over play's PlanController: the entry "计划" (Ctrl+J) of the main window's
// tools menu (and the tray's) opens it; it shows the plan's model, hands the edited plan and the
// start and stop clicks to the controller, and offers the task dialog the maps, the wild battle
// list's monsters and skills and the bag's pets.
//
//   PlanBinding view(plan, windows, wildModel, ctx);
//   view.AddMenuEntry(main);

#include "ui/plan_window.h"

#include <QObject>
#include <QPointer>

namespace xy {
struct RunContext;
class WildBattleModel;
} // namespace xy

namespace xy::play {
class PlanController;
}

namespace xy::ui {
class MainWindow;
class WindowRegistry;
} // namespace xy::ui

namespace xy::bind {

class PlanBinding : public QObject {
    Q_OBJECT
public:
    // Everything given must outlive this binding, which closes the window when it goes. The task
    // dialog offers wild's monsters and skills and the pets of ctx's bag.
    PlanBinding(play::PlanController& plan, ui::WindowRegistry& windows,
                const WildBattleModel& wild, RunContext& ctx, QObject* parent = nullptr);
    ~PlanBinding() override;

    // The entry "计划" (Ctrl+J) of the main window's tools menu.
    void AddMenuEntry(ui::MainWindow& main);
    void OpenWindow();
    ui::PlanWindow* Window() const { return m_window; }

private:
    void ShowPlan();
    void OfferChoices();

    play::PlanController& m_plan;
    ui::WindowRegistry& m_windows;
    const WildBattleModel& m_wild;
    RunContext& m_ctx;
    QPointer<ui::PlanWindow> m_window;
};

} // namespace xy::bind
