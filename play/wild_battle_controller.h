#pragma once

// The wild battle loop ("刷野"): the start click checks the two choices and starts the loop; the
// stop click lets the battle in progress finish. Each run reads the current monster and skill
// from the model, fights one battle (auto/wild_battle.h) and goes on until the player stops the
// loop or the over-use notice suspends the account; then the loop is idle again and the step
// delay 0.
//
//   WildBattleController wild(ctx, model, log);          // on the window thread
//   bind::WildBattleBinding binding(wild, windows);      // the window "刷野" shows it
//
// The model holds the slots, the choice and the loop's phase; a view shows them and reports the
// player's choices to the model. The lists' choice exists while a view is open (the model's
// SetViewOpen): a client without windows opens it itself. The loop's runs play on a worker
// thread of their own (LoopRunner), so their pauses keep their length whatever the window thread
// is doing; destroying the controller ends them at once.

#include "auto/loop_runner.h"
#include "auto/wild_battle.h"
#include "game/run_context.h"
#include "models/wild_battle_model.h"
#include "play/loop_controller.h"
#include "session/status_log.h"

#include <QObject>

#include <optional>

namespace xy::play {

class WildBattleController : public QObject, public LoopController {
    Q_OBJECT
public:
    // Everything given must outlive this controller; it lives on the window thread.
    WildBattleController(RunContext& ctx, WildBattleModel& model, StatusLog& log,
                         QObject* parent = nullptr);
    ~WildBattleController() override;

    // The click on 按钮1: start, or the stop request. Nothing while no view is open.
    void StartOrStop() override;
    // After a reconnection or a new sign-in: the loop that ran goes on with the monster and the
    // skill it fought with, its stop conditions counting on. Nothing when it never ran.
    void ResumeLastRun();
    const LoopState& State() const override { return m_model.Loop(); }
    LoopRunner& Runner() override { return m_runner; }
    const LoopRunner& Runner() const { return m_runner; }
    WildBattleModel& Model() { return m_model; }

Q_SIGNALS:
    // The loop has stopped and its view is idle again.
    void loopStopped();

private:
    // The model's choice as the battle reads it; any thread.
    WildChoice ReadChoice() const;
    void OnStopped();

    RunContext& m_ctx;
    WildBattleModel& m_model;
    StatusLog& m_log;
    std::optional<WildChoice> m_lastChoice; // what the last start fought with
    LoopRunner m_runner;                    // last: its worker is ended before the rest goes
};

} // namespace xy::play
