// What is shown of the plan: 当前状态 and the control channel's status.

#include "plan_controller.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace xy::play {

using plan::TaskState;
using Phase = plan::PlanModel::Phase;

void PlanController::ShowActivity(const QString& text) {
    m_log.ShowActivity(text);
}
QJsonValue PlanController::StatusJson() const {
    const plan::Plan& plan = m_model.GetPlan();
    // Before the test for no tasks: a faulty file leaves the plan empty too, and would otherwise
    // be reported as null instead of failed.
    if (!m_model.Problems().isEmpty())
        return QJsonObject{{u"task"_s, 0},
                           {u"of"_s, 0},
                           {u"state"_s, u"failed"_s},
                           {u"next_start"_s, QJsonValue()},
                           {u"error"_s, m_model.Problems().first()}};
    if (plan.tasks.isEmpty())
        return QJsonValue();
    QString state;
    switch (m_model.CurrentPhase()) {
    // The channel does not tell a stopped plan from a paused one; Start can resume either.
    case Phase::Stopped:
    case Phase::Paused:
        state = u"paused"_s;
        break;
    case Phase::Waiting:
        state = u"waiting"_s;
        break;
    case Phase::Running:
        state = u"running"_s;
        break;
    // The current task is still the last one, so this is that task's result, not the whole day's:
    // a day with an earlier failure can show as done.
    case Phase::Finished:
        state = plan::TaskStateKey(m_model.Status(m_model.Current()).state);
        break;
    }
    // Given an explicit offset, because Qt writes a local time without one: 08:00:00+08:00 rather
    // than 08:00:00. It is null when no start is set.
    const QDateTime next = m_model.NextStart();
    return QJsonObject{
        {u"task"_s, m_model.Current() + 1},
        {u"of"_s, static_cast<int>(plan.tasks.size())},
        {u"state"_s, state},
        {u"next_start"_s,
         next.isValid()
             ? QJsonValue(next.toOffsetFromUtc(next.offsetFromUtc()).toString(Qt::ISODate))
             : QJsonValue()},
    };
}
} // namespace xy::play
