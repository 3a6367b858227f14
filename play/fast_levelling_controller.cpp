/*
 * Runs the chosen temple method in a LoopRunner, started by a click or by a resume. StartMethod
 * gives the runner three callbacks: one for a single run, one for the time between runs and one
 * for the end, which leads to OnStopped.
 */
#include "fast_levelling_controller.h"

#include "auto/fast_levelling.h"
#include "auto/start_refusal.h"
#include "util/gbk.h"

namespace xy::play {

FastLevellingController::FastLevellingController(RunContext& ctx, FastLevellingModel& model,
                                                 StatusLog& log, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_model(model), m_log(log), m_runner(ctx, &model.Loop()) {}

FastLevellingController::~FastLevellingController() = default;

void FastLevellingController::StartOrStop() {
    if (!m_model.ViewOpen())
        return;
    // Checked first: it also answers a stop click, and a running method goes on.
    const int method = m_model.Method();
    if (FastMethodAt(method) == nullptr) {
        Q_EMIT messageWanted(QStringLiteral("请选择代刷对象哟"));
        return;
    }
    if (m_model.Loop().IsRunning()) {
        // Only a request: the log line and the label wait for OnStopped.
        m_runner.RequestStop();
        return;
    }
    if (RefuseStartWhileDisconnected(m_ctx.automation, m_log))
        return;
    StartMethod(method, false);
}

void FastLevellingController::ResumeLastRun() {
    // m_lastMethod starts at -1, which counts on FastMethodAt having no method there. A stop
    // leaves the last method in place, so it can be resumed afterwards.
    if (FastMethodAt(m_lastMethod) == nullptr || m_model.Loop().IsRunning())
        return;
    StartMethod(m_lastMethod, true);
}

void FastLevellingController::StartMethod(int method, bool continueCounts) {
    m_log.LoopRunning(ActivityLoop::Temple, QStringLiteral("急速刷级中.."));
    m_lastMethod = method;
    // The method is taken now: choosing another item during a run changes nothing.
    m_runner.Start(
        {.run = [this, method](RunControl& run) { return RunFastMethod(run, m_log, method); },
         .betweenRuns = BetweenFastRuns,
         .stopped = [this] { OnStopped(); }},
        continueCounts);
}

void FastLevellingController::OnFastHelpClicked() {
    if (!m_model.ViewOpen())
        return;
    if (const FastMethod* method = FastMethodAt(m_model.Method()))
        Q_EMIT messageWanted(QString::fromUtf8(method->description));
}

// The signal goes out last, so its receivers find the log and the label already up to date.
void FastLevellingController::OnStopped() {
    m_log.AppendLog(GBK("已经停止"));
    m_log.LoopStopped(ActivityLoop::Temple);
    Q_EMIT loopStopped();
}

} // namespace xy::play
