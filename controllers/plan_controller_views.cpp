// What is shown of the plan: the main window's 当前状态, the window 计划 and its menu entry, and
// the control channel's status.

#include "plan_controller.h"

#include "controllers/wild_battle_controller.h"
#include "game/region_table.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/plan_window.h"
#include "ui/window_registry.h"
#include "util/gbk.h"

#include <QAction>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace xy::controllers {

using plan::TaskState;
using Phase = plan::PlanModel::Phase;

// Without a main window the text is dropped; it is not kept here for a window opened later.
void PlanController::ShowActivity(const QString& text) {
    if (ui::MainWindow* main = m_windows.Main())
        main->ShowActivity(text);
}
// Reports one of three shapes: an object with an error when the plan has problems, a JSON null
// when it has no tasks, otherwise the current task's place, state and next start. Whoever reads it
// must accept all three.
QJsonValue PlanController::StatusJson() const {
    const plan::Plan& plan = m_model.GetPlan();
    // Tested before the empty plan, so a plan that has problems and no tasks still reports its
    // first problem instead of null.
    if (!m_model.Problems().isEmpty())
        return QJsonObject{{u"task"_s, 0},
                           {u"of"_s, 0},
                           {u"state"_s, u"failed"_s},
                           {u"next_start"_s, QJsonValue()},
                           {u"error"_s, m_model.Problems().first()}};
    if (plan.tasks.isEmpty())
        return QJsonValue();
    QString state;
    // Stopped and paused look alike from outside. A finished plan has no word of its own: it takes
    // the state of its current task, so how that task ended shows through.
    switch (m_model.CurrentPhase()) {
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
    case Phase::Finished:
        state = plan::TaskStateKey(m_model.Status(m_model.Current()).state);
        break;
    }
    // Qt::ISODate writes an offset only for a time that carries one, and a plain local time does
    // not. Converting it first gives, for 20:00 in a zone eight hours ahead of UTC, a text ending
    // in T20:00:00+08:00. An invalid time becomes null.
    const QDateTime next = m_model.NextStart();
    // The model counts tasks from 0 and the status from 1: Current() 0 in a plan of three tasks
    // reads as task 1 of 3.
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
void PlanController::AddMenuEntry(ui::MainWindow& main) {
    QAction* action = main.AddToolAction(u"计划"_s, QKeySequence(Qt::CTRL | Qt::Key_J));
    connect(action, &QAction::triggered, this, &PlanController::OpenWindow);
}

void PlanController::OpenWindow() {
    // Closing deletes the window, so its connections are made here, together with each new window,
    // and not once at start-up.
    if (!m_window) {
        m_window = new ui::PlanWindow(m_windows.Main());
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_window, &ui::PlanWindow::planEdited, this,
                [this](const plan::Plan& plan) { Save(plan); });
        connect(m_window, &ui::PlanWindow::startClicked, this, [this] {
            QString reason;
            if (!Start(&reason))
                ui::ShowMessage(u"计划无法开始："_s + reason, {}, m_window);
        });
        connect(m_window, &ui::PlanWindow::stopClicked, this, &PlanController::Stop);
        // The choices are gathered anew at each request, so they follow the monster and skill
        // slots and the bag as they are at that moment.
        connect(m_window, &ui::PlanWindow::choicesWanted, this, [this] {
            ui::PlanChoices choices;
            QStringList seen;
            for (const Text& line : SplitRegionTable(RegionTableText()))
                for (const RegionMap& map : RegionMaps(line)) {
                    const QString id = QStringFromGbk(map.id);
                    // A map may stand in several regions. The first one met gives the name and the
                    // place in the list: ids A, B, A give A, B.
                    if (seen.contains(id))
                        continue;
                    seen.append(id);
                    choices.maps.append({id, QStringFromGbk(map.name)});
                }
            // The cast is unchecked: the loop registered for TaskKind::Wild must be a
            // WildBattleController.
            WildBattleModel& wild =
                static_cast<WildBattleController&>(m_starter.LoopOf(plan::TaskKind::Wild)).Model();
            for (const QString& slot : wild.MonsterSlots())
                if (!slot.isEmpty())
                    choices.monsters.append(slot);
            for (const QString& slot : wild.SkillSlots())
                if (!slot.isEmpty())
                    choices.skills.append(slot);
            // Bag slots count from 1. Only empty names are left out, so two pets of the same name
            // appear twice.
            const PetBag bag = m_ctx.petBag.Get();
            for (int slot = 1; slot <= bag.count; ++slot)
                if (const QString name = QStringFromGbk(bag.Slot(slot).name); !name.isEmpty())
                    choices.pets.append(name);
            m_window->SetChoices(choices);
        });
    }
    // Runs for a window that was already open too, which then shows the model's present plan.
    ShowWindow();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

// Does nothing while the window is closed, so callers need not check for it.
void PlanController::ShowWindow() {
    if (m_window)
        m_window->ShowPlan(m_model);
}

} // namespace xy::controllers
