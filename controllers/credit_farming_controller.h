#pragma once

// The credit window's button 按钮4 and what the farming cycles show: the progress bar 进度条1,
// the five totals and the main window's label 标签3.

#include "auto/credit_farm.h"
#include "models/loop_state.h"

#include <QObject>

namespace xy {
class ShellActions;
}

namespace xy::ui {
class WindowRegistry;
}

namespace xy::app {

class CreditFarmingController : public QObject {
    Q_OBJECT
public:
    // Lives on the window thread; everything given must outlive it.
    CreditFarmingController(RunContext& ctx, StatusLog& log, ui::WindowRegistry& windows,
                            ShellActions& shell, CreditFarm::Settings settings,
                            QObject* parent = nullptr);
    ~CreditFarmingController() override;

    // The click of 按钮4: starts or stops farming the chosen project.
    void OnCreditButton();
    // A stop that the player did not ask for (the connection is lost for good): stops farming
    // when it runs, whatever slot of the project list is current; returns whether it did.
    bool StopFarming();

    const CreditFarm& Farm() const { return *m_farm; }
    // Whether the player has farming running (the stop caption shows).
    const LoopState& State() const { return m_state; }

private:
    // Back to the start caption; the running cycle ends at its next look.
    void Stop();
    void ShowProgress(int round);
    void ShowTotals(const CreditTotals& totals);
    void SetActivity(const QString& text);

    RunContext& m_ctx;
    StatusLog& m_log;
    ui::WindowRegistry& m_windows;
    ShellActions& m_shell;
    LoopState m_state;
    // Last, so that it goes first: no cycle reaches this object once it is being destroyed.
    std::unique_ptr<CreditFarm> m_farm;
};

} // namespace xy::app
