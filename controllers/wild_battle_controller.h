#pragma once

// The wild battle loop behind the window "刷野": the start click checks the two choices, locks
// them and starts the loop; the stop click lets the battle in progress finish. Each run reads the
// current monster and skill from the model, fights one battle (auto/wild_battle.h) and goes on
// until the player stops the loop or the over-use notice suspends the account; then the loop is
// idle again: the choices unlocked, the caption "开    始", the step delay 0.
//
//   WildBattleController wild(ctx, model, windows, log);   // on the window thread
//
// The window shows the model: its slots, its choice and the loop's phase; the player's choices go
// to the model. The loop's runs play on a worker thread of their own (LoopRunner), so their
// pauses keep their length whatever the window thread is doing; destroying the controller ends
// them at once.

#include "auto/loop_runner.h"
#include "auto/wild_battle.h"
#include "game/run_context.h"
#include "models/wild_battle_model.h"
#include "play/loop_controller.h"
#include "session/status_log.h"

#include <QObject>

#include <optional>

namespace xy::ui {
class ClientWindow;
class WildBattleWindow;
class WindowRegistry;
enum class WindowKind;
} // namespace xy::ui

namespace xy::controllers {

class WildBattleController : public QObject, public play::LoopController {
    Q_OBJECT
public:
    // Everything given must outlive this controller; it lives on the window thread.
    WildBattleController(RunContext& ctx, WildBattleModel& model, ui::WindowRegistry& windows,
                         StatusLog& log, QObject* parent = nullptr);
    ~WildBattleController() override;

    // The click on 按钮1: start, or the stop request.
    void StartOrStop() override;
    // After a reconnection or a new sign-in: the loop that ran goes on with the monster and the
    // skill it fought with, its stop conditions counting on. Nothing when it never ran.
    void ResumeLastRun();
    const LoopState& State() const override { return m_model.Loop(); }
    LoopRunner& Runner() override { return m_runner; }
    const LoopRunner& Runner() const { return m_runner; }
    WildBattleModel& Model() { return m_model; }

Q_SIGNALS:
    // The loop has stopped and the window is idle again.
    void loopStopped();

private:
    void OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window);
    void ShowSlots();
    void ShowChoice();
    void ShowPhase(LoopState::Phase phase);
    // The model's choice as the battle reads it; any thread.
    WildChoice ReadChoice() const;
    void OnStopped();

    RunContext& m_ctx;
    WildBattleModel& m_model;
    ui::WindowRegistry& m_windows;
    StatusLog& m_log;
    ui::WildBattleWindow* m_window = nullptr; // the window that shows the model, while it exists
    std::optional<WildChoice> m_lastChoice;   // what the last start fought with
    LoopRunner m_runner;                      // last: its worker is ended before the rest goes
};

} // namespace xy::controllers
