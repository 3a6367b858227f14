/*
 * Holds where the plan stands in memory and emits changed() after each write it accepts. SetPlan
 * has to come before SetTaskStatus, because it gives the status list its size. No setter compares
 * with the old value, so writing the same state again signals again.
 */
#include "plan_model.h"

using namespace Qt::StringLiterals;

namespace xy::plan {

// StateFromKey in plan_progress.cpp finds a saved state by these words, so a changed word makes
// progress files already written unreadable.
QString TaskStateKey(TaskState state) {
    switch (state) {
    case TaskState::Waiting:
        return u"waiting"_s;
    case TaskState::Running:
        return u"running"_s;
    case TaskState::Done:
        return u"done"_s;
    case TaskState::Failed:
        return u"failed"_s;
    }
    return {};
}

PlanModel::PlanModel(QObject* parent) : QObject(parent) {}

void PlanModel::SetPlan(const Plan& plan) {
    m_plan = plan;
    m_status = QList<TaskStatus>(plan.tasks.size());
    // A shorter plan must not leave the position past its end. The phase stays as it was.
    if (m_current >= plan.tasks.size())
        m_current = 0;
    Q_EMIT changed();
}

void PlanModel::SetProblems(const QStringList& problems) {
    m_problems = problems;
    Q_EMIT changed();
}

void PlanModel::SetTaskStatus(int index, const TaskStatus& status) {
    if (index < 0 || index >= m_status.size())
        return;
    m_status[index] = status;
    Q_EMIT changed();
}

TaskStatus PlanModel::Status(int index) const {
    return index >= 0 && index < m_status.size() ? m_status[index] : TaskStatus{};
}

void PlanModel::ResetStates() {
    m_status = QList<TaskStatus>(m_plan.tasks.size());
    Q_EMIT changed();
}

void PlanModel::SetCurrent(int index, Phase phase) {
    m_current = index;
    m_phase = phase;
    Q_EMIT changed();
}

QDateTime PlanModel::NextStart() const {
    // A position outside the list gets a default status here, whose start is invalid too.
    return m_phase == Phase::Waiting ? Status(m_current).nextStart : QDateTime();
}

QString PlanModel::StateText(const TaskStatus& status) {
    switch (status.state) {
    case TaskState::Waiting:
        return u"等待"_s;
    case TaskState::Running:
        return u"进行中"_s;
    case TaskState::Done:
        return u"已完成"_s;
    case TaskState::Failed:
        return u"失败："_s + status.reason;
    }
    return {};
}

} // namespace xy::plan
