#include "plan_binding.h"

#include "game/region_table.h"
#include "game/run_context.h"
#include "models/wild_battle_model.h"
#include "play/plan_controller.h"
#include "ui/main_window.h"
#include "ui/message_box.h"
#include "ui/window_registry.h"
#include "util/gbk.h"

#include <QAction>

using namespace Qt::StringLiterals;

namespace xy::bind {

PlanBinding::PlanBinding(play::PlanController& plan, ui::WindowRegistry& windows,
                         const WildBattleModel& wild, RunContext& ctx, QObject* parent)
    : QObject(parent), m_plan(plan), m_windows(windows), m_wild(wild), m_ctx(ctx) {
    connect(&m_plan.Model(), &plan::PlanModel::changed, this, &PlanBinding::ShowPlan);
    connect(&m_plan, &play::PlanController::messageToShow, this,
            [this](const QString& text) { ui::ShowMessage(text, {}, m_window); });
}

PlanBinding::~PlanBinding() {
    if (m_window)
        delete m_window.data();
}

void PlanBinding::AddMenuEntry(ui::MainWindow& main) {
    QAction* action = main.AddToolAction(u"计划"_s, QKeySequence(Qt::CTRL | Qt::Key_J));
    connect(action, &QAction::triggered, this, &PlanBinding::OpenWindow);
}

void PlanBinding::OpenWindow() {
    if (!m_window) {
        m_window = new ui::PlanWindow(m_windows.Main());
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_window, &ui::PlanWindow::planEdited, this,
                [this](const plan::Plan& plan) { m_plan.Save(plan); });
        connect(m_window, &ui::PlanWindow::startClicked, this, [this] {
            QString reason;
            if (!m_plan.Start(&reason))
                ui::ShowMessage(u"计划无法开始："_s + reason, {}, m_window);
        });
        connect(m_window, &ui::PlanWindow::stopClicked, &m_plan, &play::PlanController::Stop);
        connect(m_window, &ui::PlanWindow::choicesWanted, this, &PlanBinding::OfferChoices);
    }
    ShowPlan();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void PlanBinding::ShowPlan() {
    if (m_window)
        m_window->ShowPlan(m_plan.Model());
}

void PlanBinding::OfferChoices() {
    ui::PlanChoices choices;
    QStringList seen;
    for (const Text& line : SplitRegionTable(RegionTableText()))
        for (const RegionMap& map : RegionMaps(line)) {
            const QString id = QStringFromGbk(map.id);
            if (seen.contains(id))
                continue;
            seen.append(id);
            choices.maps.append({id, QStringFromGbk(map.name)});
        }
    for (const QString& slot : m_wild.MonsterSlots())
        if (!slot.isEmpty())
            choices.monsters.append(slot);
    for (const QString& slot : m_wild.SkillSlots())
        if (!slot.isEmpty())
            choices.skills.append(slot);
    const PetBag bag = m_ctx.petBag.Get();
    for (int slot = 1; slot <= bag.count; ++slot)
        if (const QString name = QStringFromGbk(bag.Slot(slot).name); !name.isEmpty())
            choices.pets.append(name);
    if (m_window)
        m_window->SetChoices(choices);
}

} // namespace xy::bind
