#include "fast_levelling_binding.h"

#include "auto/fast_levelling.h"
#include "play/fast_levelling_controller.h"
#include "ui/fast_levelling_window.h"
#include "ui/message_box.h"
#include "ui/window_registry.h"

namespace xy::bind {

FastLevellingBinding::FastLevellingBinding(play::FastLevellingController& loop,
                                           ui::WindowRegistry& windows, QObject* parent)
    : QObject(parent), m_loop(loop), m_model(loop.Model()), m_windows(windows) {
    connect(&m_windows, &ui::WindowRegistry::windowCreated, this,
            &FastLevellingBinding::OnWindowCreated);
    connect(&m_windows, &ui::WindowRegistry::windowAboutToBeDestroyed, this,
            [this](ui::WindowKind kind) {
                if (kind == ui::WindowKind::FastLevelling)
                    m_model.SetViewOpen(false, -1);
            });
    connect(&m_model.Loop(), &LoopState::changed, this, &FastLevellingBinding::ShowPhase);
    // The list shows the model's method, whoever chose it.
    connect(&m_model, &FastLevellingModel::methodChosen, this, [this](int index) {
        if (ui::FastLevellingWindow* window = m_windows.FastLevelling())
            window->ShowMethod(index);
    });
    connect(&m_loop, &play::FastLevellingController::messageWanted, this,
            &FastLevellingBinding::ShowMessage);
    if (ui::FastLevellingWindow* window = m_windows.FastLevelling())
        OnWindowCreated(ui::WindowKind::FastLevelling, window);
}

void FastLevellingBinding::OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window) {
    if (kind != ui::WindowKind::FastLevelling)
        return;
    auto* fast = static_cast<ui::FastLevellingWindow*>(window);
    connect(fast, &ui::FastLevellingWindow::startClicked, &m_loop,
            &play::FastLevellingController::StartOrStop);
    connect(fast, &ui::FastLevellingWindow::helpClicked, &m_loop,
            &play::FastLevellingController::OnFastHelpClicked);
    connect(fast, &ui::FastLevellingWindow::methodChosen, &m_model,
            &FastLevellingModel::ChooseMethod);
    m_model.SetViewOpen(true, kFastMethodCount);
    // Until the first run the window keeps its designed caption.
    if (m_model.Loop().IsRunning())
        fast->SetRunning(true);
}

// The caption follows the run switch: the stop click, a stop condition and a lost connection
// all show the start caption at once.
void FastLevellingBinding::ShowPhase(LoopState::Phase phase) {
    if (ui::FastLevellingWindow* window = m_windows.FastLevelling())
        window->SetRunning(phase == LoopState::Phase::Running);
}

void FastLevellingBinding::ShowMessage(const QString& text) {
    ui::ShowMessage(text, {}, m_windows.FastLevelling());
}

} // namespace xy::bind
