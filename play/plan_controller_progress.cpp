// Where the plan stands, kept in the working folder, and taken up again by a client started the
// same day.

#include "plan_controller.h"

#include "util/gbk.h"
#include "util/wall_clock.h"

using namespace Qt::StringLiterals;

namespace xy::play {

using plan::TaskState;
using Phase = plan::PlanModel::Phase;

plan::TaskCounts PlanController::CurrentCounts() const {
    plan::TaskCounts counts = m_done;
    if (m_running != nullptr && m_loopStartedAt.isValid()) {
        counts.runs += m_running->Runner().RunsCompleted();
        counts.ranMs += std::max<qint64>(0, m_loopStartedAt.msecsTo(WallClockNow()));
    }
    return counts;
}

void PlanController::KeepProgress() {
    // Only a plan that has begun its day has progress to keep.
    if (!m_dayStart.isValid())
        return;
    const plan::Plan& plan = m_model.GetPlan();
    plan::PlanProgress progress;
    progress.plan = plan::PlanFingerprint(plan);
    progress.dayStart = m_dayStart;
    // A day played to its end begins afresh.
    progress.task = m_model.CurrentPhase() == Phase::Finished ? static_cast<int>(plan.tasks.size())
                                                              : m_model.Current();
    for (qsizetype i = 0; i < plan.tasks.size(); ++i)
        progress.states.append({m_model.Status(static_cast<int>(i)).state,
                                m_model.Status(static_cast<int>(i)).reason,
                                {}});
    progress.counts = CurrentCounts();
    if (progress == m_kept)
        return;
    if (!plan::SaveProgress(m_progressPath, progress)) {
        if (!std::exchange(m_keepFailed, true))
            m_log.AppendLog(GbkFromQString(u"计划进度无法写入工作文件夹，重新启动后将从头开始"_s));
        return;
    }
    m_keepFailed = false;
    m_kept = progress;
}

bool PlanController::GoOnFromKept(const QDateTime& now) {
    const std::optional<plan::PlanProgress> kept = plan::LoadProgress(m_progressPath);
    const plan::Plan& plan = m_model.GetPlan();
    if (!kept || !plan::GoesOnFrom(*kept, plan, now))
        return false;
    m_dayStart = kept->dayStart;
    m_done = kept->counts;
    int done = 0;
    for (qsizetype i = 0; i < plan.tasks.size(); ++i) {
        plan::TaskStatus status = kept->states[i];
        // The task that ran when the client ended begins again, its counts kept.
        if (status.state == TaskState::Running)
            status.state = TaskState::Waiting;
        status.nextStart = {};
        done += status.state == TaskState::Waiting ? 0 : 1;
        m_model.SetTaskStatus(static_cast<int>(i), status);
    }
    m_model.SetCurrent(kept->task, Phase::Waiting);
    m_log.AppendLog(
        GbkFromQString(u"计划从第 %1 项继续（今天已结束 %2 项）"_s.arg(kept->task + 1).arg(done)));
    // Ended just as its task was over: the plan goes on with the next one.
    if (m_model.Status(kept->task).state != TaskState::Waiting) {
        m_done = {};
        m_model.SetCurrent(kept->task, Phase::Running);
        Advance();
        return true;
    }
    ScheduleCurrent(now);
    return true;
}

} // namespace xy::play
