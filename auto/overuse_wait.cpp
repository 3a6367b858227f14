/*
 * Waits out the suspension with a single-shot timer and then starts the loop again. The wait
 * begins when the runner reports a stop that the run itself asked for while the suspended flag is
 * set. When the timer fires, the flag is cleared first and the resume callback called after it,
 * unless the loop is already running.
 */
#include "overuse_wait.h"

#include "util/delay.h"
#include "util/gbk.h"
#include "util/wall_clock.h"

#include <QDateTime>

#include <utility>

namespace xy {

OveruseWait::OveruseWait(RunContext& ctx, StatusLog& log, LoopRunner& runner,
                         std::function<bool()> resume, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_log(log), m_runner(runner), m_resume(std::move(resume)) {
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer); // never early: the game counts the hour
    connect(&m_timer, &QTimer::timeout, this, &OveruseWait::OnWaited);
    connect(&m_runner, &LoopRunner::loopStopped, this, &OveruseWait::OnLoopStopped);
}

void OveruseWait::OnLoopStopped() {
    if (m_runner.LastStopCause() != LoopStopCause::Loop || m_ctx.automation.suspended.load() == 0)
        return;
    // 3,600,000 + 60,000 ms makes 3,660,000 ms, so the log line says 61 minutes and, for 20:00,
    // names 21:01.
    const int waitMs = kSuspensionMs + kMarginMs;
    const QString until = WallClockNow().addMSecs(waitMs).toString(QStringLiteral("HH:mm"));
    m_log.AppendLog(GbkFromQString(QStringLiteral("账号被封停 1 小时：%1 分钟后（%2）继续刷野")
                                       .arg(waitMs / 60000)
                                       .arg(until)));
    m_timer.start(ScaledMs(waitMs));
}

void OveruseWait::OnWaited() {
    if (m_runner.Running())
        return; // started again meanwhile
    // The flag is the client's note of the notice; the hour it announced is over.
    m_ctx.automation.suspended.store(0);
    if (!m_resume()) {
        m_log.AppendLog(GBK("封停已结束，但另有挂机在进行，刷野不再继续"));
        return;
    }
    m_log.AppendLog(GBK("封停已结束，继续刷野"));
    Q_EMIT resumed();
}

} // namespace xy
