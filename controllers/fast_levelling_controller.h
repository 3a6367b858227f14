#pragma once

// The fast levelling window "急速刷级[选择]": the start click starts the chosen method (its runs
// follow one another until the stop click, which lets the run in progress finish), the button
// "说明" shows the method's line-up, and the main window's label 标签3 shows the state.
//
//   FastLevellingController fast(ctx, model, windows, log);   // on the window thread
//
// The model holds the chosen method and the loop's phase; the window's caption and close rule
// follow the phase.

#include "auto/loop_runner.h"
#include "game/run_context.h"
#include "models/fast_levelling_model.h"
#include "play/loop_controller.h"
#include "session/status_log.h"

#include <QObject>

namespace xy::ui {
class ClientWindow;
class WindowRegistry;
enum class WindowKind;
} // namespace xy::ui

namespace xy::controllers {

class FastLevellingController : public QObject, public play::LoopController {
    Q_OBJECT
public:
    // Everything given must outlive this controller; it lives on the window thread.
    FastLevellingController(RunContext& ctx, FastLevellingModel& model, ui::WindowRegistry& windows,
                            StatusLog& log, QObject* parent = nullptr);
    ~FastLevellingController() override;

    // The click on 按钮1: start the chosen method, or the stop request.
    void StartOrStop() override;
    // After a reconnection or a new sign-in: the method that ran goes on (not the list's current
    // one), its stop conditions counting on. Nothing when none ran.
    void ResumeLastRun();
    // The click on 按钮2 "说明".
    void OnFastHelpClicked();

    const LoopState& State() const override { return m_model.Loop(); }
    LoopRunner& Runner() override { return m_runner; }
    const LoopRunner& Runner() const { return m_runner; }
    FastLevellingModel& Model() { return m_model; }

Q_SIGNALS:
    // The method has stopped after the player's stop ("已经停止" logged).
    void loopStopped();

private:
    void OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window);
    void OnStopped();
    void ShowPhase(LoopState::Phase phase);
    void StartMethod(int method, bool continueCounts);

    RunContext& m_ctx;
    FastLevellingModel& m_model;
    ui::WindowRegistry& m_windows;
    StatusLog& m_log;
    int m_lastMethod = -1; // the method of the last start
    LoopRunner m_runner;   // last: its worker is ended before the rest goes
};

} // namespace xy::controllers
