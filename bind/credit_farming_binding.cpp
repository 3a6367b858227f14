#include "credit_farming_binding.h"

#include "auto/credit_farm.h"
#include "play/credit_farming_controller.h"
#include "ui/credit_window.h"
#include "ui/message_box.h"
#include "ui/window_registry.h"

namespace xy::bind {

template <typename Show> void CreditFarmingBinding::InWindow(Show show) {
    if (ui::CreditWindow* window = m_windows.Credit())
        show(*window);
}

CreditFarmingBinding::CreditFarmingBinding(play::CreditFarmingController& loop,
                                           ui::WindowRegistry& windows, QObject* parent)
    : QObject(parent), m_loop(loop), m_model(loop.Model()), m_windows(windows) {
    connect(&m_windows, &ui::WindowRegistry::windowCreated, this,
            &CreditFarmingBinding::OnWindowCreated);
    connect(&m_windows, &ui::WindowRegistry::windowAboutToBeDestroyed, this,
            [this](ui::WindowKind kind) {
                if (kind == ui::WindowKind::Credit)
                    m_model.SetViewOpen(false);
            });
    // The caption and the close rule follow the run state.
    connect(&m_model.Loop(), &LoopState::changed, this, [this](LoopState::Phase phase) {
        InWindow([phase](ui::CreditWindow& window) {
            window.SetRunning(phase == LoopState::Phase::Running);
        });
    });
    connect(&m_model, &CreditFarmingModel::roundChanged, this,
            [this](int round) { InWindow([round](ui::CreditWindow& w) { w.ShowRound(round); }); });
    // The list shows the model's project, whoever chose it.
    connect(&m_model, &CreditFarmingModel::projectChosen, this,
            [this](int slot) { InWindow([slot](ui::CreditWindow& w) { w.ShowProject(slot); }); });
    connect(&m_model, &CreditFarmingModel::totalsChanged, this,
            [this] { InWindow([this](ui::CreditWindow& w) { w.ShowTotals(m_model.Totals()); }); });
    connect(&m_model, &CreditFarmingModel::roundsPerCycleChanged, this, [this](int rounds) {
        InWindow([rounds](ui::CreditWindow& w) { w.SetRoundsPerCycle(rounds); });
    });
    connect(&m_loop, &play::CreditFarmingController::messageWanted, this,
            [this](const QString& text) { ui::ShowMessage(text, {}, m_windows.Credit()); });
    if (ui::CreditWindow* window = m_windows.Credit())
        OnWindowCreated(ui::WindowKind::Credit, window);
}

void CreditFarmingBinding::OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window) {
    if (kind != ui::WindowKind::Credit)
        return;
    auto* credit = static_cast<ui::CreditWindow*>(window);
    // A window closes only while farming is not running: a new one starts with the start
    // caption, on its blank slot.
    m_model.SetViewOpen(true);
    m_model.ChooseProject(kCreditProjectCount);
    connect(credit, &ui::CreditWindow::projectChosen, &m_model, &CreditFarmingModel::ChooseProject);
    connect(credit, &ui::CreditWindow::startClicked, &m_loop,
            &play::CreditFarmingController::StartOrStop);
}

} // namespace xy::bind
