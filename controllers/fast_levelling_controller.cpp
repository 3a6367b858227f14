/*
 * Ties the window's clicks, the model's chosen method and the loop's phase to one LoopRunner. A
 * start click passes the checks in StartOrStop, and StartMethod then hands the runner its
 * functions. The runner is given the model's own loop state, whose changed signal sets the
 * window's caption. The window may come and go during a run, so handlers look it up in the
 * registry instead of keeping a pointer.
 */
#include "fast_levelling_controller.h"

#include "auto/fast_levelling.h"
#include "auto/start_refusal.h"
#include "ui/fast_levelling_window.h"
#include "ui/message_box.h"
#include "ui/window_registry.h"
#include "util/gbk.h"

namespace xy::controllers {

using Phase = LoopState::Phase;

FastLevellingController::FastLevellingController(RunContext& ctx, FastLevellingModel& model,
                                                 ui::WindowRegistry& windows, StatusLog& log,
                                                 QObject* parent)
    : QObject(parent), m_ctx(ctx), m_model(model), m_windows(windows), m_log(log),
      m_runner(ctx, &model.Loop()) {
    connect(&m_windows, &ui::WindowRegistry::windowCreated, this,
            &FastLevellingController::OnWindowCreated);
    connect(&m_windows, &ui::WindowRegistry::windowAboutToBeDestroyed, this,
            [this](ui::WindowKind kind) {
                if (kind == ui::WindowKind::FastLevelling)
                    m_model.SetViewOpen(false, -1);
            });
    connect(&m_model.Loop(), &LoopState::changed, this, &FastLevellingController::ShowPhase);
    // The list shows the model's method, whoever chose it.
    connect(&m_model, &FastLevellingModel::methodChosen, this, [this](int index) {
        if (ui::FastLevellingWindow* window = m_windows.FastLevelling())
            window->ShowMethod(index);
    });
    // The window may exist before this controller does; its windowCreated signal has then passed,
    // so it is wired by hand.
    if (ui::FastLevellingWindow* window = m_windows.FastLevelling())
        OnWindowCreated(ui::WindowKind::FastLevelling, window);
}

FastLevellingController::~FastLevellingController() = default;

void FastLevellingController::OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window) {
    if (kind != ui::WindowKind::FastLevelling)
        return;
    // The check of the kind above is what makes this cast valid.
    auto* fast = static_cast<ui::FastLevellingWindow*>(window);
    connect(fast, &ui::FastLevellingWindow::startClicked, this,
            &FastLevellingController::StartOrStop);
    connect(fast, &ui::FastLevellingWindow::helpClicked, this,
            &FastLevellingController::OnFastHelpClicked);
    connect(fast, &ui::FastLevellingWindow::methodChosen, &m_model,
            &FastLevellingModel::ChooseMethod);
    m_model.SetViewOpen(true, kFastMethodCount);
    // Until the first run the window keeps its designed caption.
    if (m_model.Loop().IsRunning())
        fast->SetRunning(true);
}

void FastLevellingController::StartOrStop() {
    ui::FastLevellingWindow* window = m_windows.FastLevelling();
    if (window == nullptr)
        return;
    // Checked first: it also answers a stop click, and a running method goes on.
    const int method = m_model.Method();
    if (FastMethodAt(method) == nullptr) {
        ui::ShowMessage(QStringLiteral("请选择代刷对象哟"), {}, window);
        return;
    }
    if (m_model.Loop().IsRunning()) {
        // Only a request: the caption and the log lines follow later through ShowPhase and
        // OnStopped.
        m_runner.RequestStop();
        return;
    }
    // Stands after the stop branch, so a stop click is still taken while the connection is down.
    if (RefuseStartWhileDisconnected(m_ctx.automation, m_log))
        return;
    StartMethod(method, false);
}

void FastLevellingController::ResumeLastRun() {
    // m_lastMethod is -1 until the first start, so the lookup also covers the case that nothing
    // ran yet. A loop already running is left alone.
    if (FastMethodAt(m_lastMethod) == nullptr || m_model.Loop().IsRunning())
        return;
    StartMethod(m_lastMethod, true);
}

// Shared by the start click, which passes false to begin the stop conditions' counts afresh, and
// by ResumeLastRun, which passes true to carry them on.
void FastLevellingController::StartMethod(int method, bool continueCounts) {
    m_log.LoopRunning(ActivityLoop::Temple, QStringLiteral("急速刷级中.."));
    // Kept apart from the model's choice, which the player may change during the run;
    // ResumeLastRun needs the method that really ran.
    m_lastMethod = method;
    // The method is taken now: choosing another item during a run changes nothing.
    m_runner.Start(
        {.run = [this, method](RunControl& run) { return RunFastMethod(run, m_log, method); },
         .betweenRuns = BetweenFastRuns,
         .stopped = [this] { OnStopped(); }},
        continueCounts);
}

void FastLevellingController::OnFastHelpClicked() {
    ui::FastLevellingWindow* window = m_windows.FastLevelling();
    if (window == nullptr)
        return;
    // Without a valid choice the click does nothing, whereas the start click asks for one.
    if (const FastMethod* method = FastMethodAt(m_model.Method()))
        ui::ShowMessage(QString::fromUtf8(method->description), {}, window);
}

// The caption follows the run switch: the stop click, a stop condition and a lost connection
// all show the start caption at once.
void FastLevellingController::ShowPhase(Phase phase) {
    if (ui::FastLevellingWindow* window = m_windows.FastLevelling())
        window->SetRunning(phase == Phase::Running);
}

void FastLevellingController::OnStopped() {
    // Both log entries are made before the signal, so its listeners find the log up to date.
    m_log.AppendLog(GBK("已经停止"));
    m_log.LoopStopped(ActivityLoop::Temple);
    Q_EMIT loopStopped();
}

} // namespace xy::controllers
