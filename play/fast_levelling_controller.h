#pragma once

// The temple methods ("急速刷级[选择]"): the start click starts the chosen method (its runs
// follow one another until the stop click, which lets the run in progress finish), the help
// click asks for the method's line-up to be shown, and the main window's label 标签3 follows the
// state through the status log.
//
//   FastLevellingController fast(ctx, model, log);        // on the window thread
//   bind::FastLevellingBinding binding(fast, windows);    // the window shows it
//
// The model holds the chosen method and the loop's phase; a view's caption and close rule
// follow the phase. The method's choice exists while a view is open (the model's SetViewOpen):
// a client without windows opens it itself.

#include "auto/loop_runner.h"
#include "game/run_context.h"
#include "models/fast_levelling_model.h"
#include "play/loop_controller.h"
#include "session/status_log.h"

#include <QObject>

namespace xy::play {

class FastLevellingController : public QObject, public LoopController {
    Q_OBJECT
public:
    // Everything given must outlive this controller; it lives on the window thread.
    FastLevellingController(RunContext& ctx, FastLevellingModel& model, StatusLog& log,
                            QObject* parent = nullptr);
    ~FastLevellingController() override;

    // The click on 按钮1: start the chosen method, or the stop request. Nothing while no view is
    // open; without a method, the player is asked to choose one.
    void StartOrStop() override;
    // After a reconnection or a new sign-in: the method that ran goes on (not the list's current
    // one), its stop conditions counting on. Nothing when none ran.
    void ResumeLastRun();
    // The click on 按钮2 "说明": the chosen method's line-up, as a message.
    void OnFastHelpClicked();

    const LoopState& State() const override { return m_model.Loop(); }
    LoopRunner& Runner() override { return m_runner; }
    const LoopRunner& Runner() const { return m_runner; }
    FastLevellingModel& Model() { return m_model; }

Q_SIGNALS:
    // The method has stopped after the player's stop ("已经停止" logged).
    void loopStopped();
    // A message for the player, in a box over the loop's view.
    void messageWanted(const QString& text);

private:
    void OnStopped();
    void StartMethod(int method, bool continueCounts);

    RunContext& m_ctx;
    FastLevellingModel& m_model;
    StatusLog& m_log;
    int m_lastMethod = -1; // the method of the last start
    LoopRunner m_runner;   // last: its worker is ended before the rest goes
};

} // namespace xy::play
