#pragma once

// The window "刷学分" over credit farming: its list shows the model's project, whoever chose it,
// its caption and close rule follow the run state, its progress bar and five totals the model,
// its messages open over it; it reports the player's choice to the model and the start click to
// the loop. A new window starts on its blank slot.
//
//   play::CreditFarmingController credit(ctx, model, log, shell, settings);
//   bind::CreditFarmingBinding binding(credit, windows);   // after the loop, before its window

#include <QObject>

namespace xy {
class CreditFarmingModel;
}

namespace xy::play {
class CreditFarmingController;
}

namespace xy::ui {
class ClientWindow;
class WindowRegistry;
enum class WindowKind;
} // namespace xy::ui

namespace xy::bind {

class CreditFarmingBinding : public QObject {
    Q_OBJECT
public:
    // Both must outlive this binding; window thread.
    CreditFarmingBinding(play::CreditFarmingController& loop, ui::WindowRegistry& windows,
                         QObject* parent = nullptr);

private:
    void OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window);
    // The model's values in the credit window, looked up again each time, as the player may have
    // closed it after a stop.
    template <typename Show> void InWindow(Show show);

    play::CreditFarmingController& m_loop;
    CreditFarmingModel& m_model;
    ui::WindowRegistry& m_windows;
};

} // namespace xy::bind
