#pragma once

// Credit farming ("刷学分"): the start click farms the chosen project or stops it; the cycles'
// rounds and totals go to the model, which a view's progress bar 进度条1 and its five totals
// show, and the main window's label 标签3 tells what the client is doing through the status log.
//
//   CreditFarmingController credit(ctx, model, log, shell, settings);   // on the window thread
//   bind::CreditFarmingBinding binding(credit, windows);                // the window shows it
//
// A start needs a view open (the model's SetViewOpen): a client without windows opens it itself.

#include "auto/credit_farm.h"
#include "models/credit_farming_model.h"
#include "play/loop_controller.h"

#include <QObject>

#include <functional>

namespace xy {
class ShellActions;
}

namespace xy::play {

class CreditFarmingController : public QObject, public LoopController {
    Q_OBJECT
public:
    // Lives on the window thread; everything given must outlive it.
    CreditFarmingController(RunContext& ctx, CreditFarmingModel& model, StatusLog& log,
                            ShellActions& shell, CreditFarm::Settings settings,
                            QObject* parent = nullptr);
    ~CreditFarmingController() override;

    // The click of 按钮4: starts or stops farming the chosen project. Nothing while no view is
    // open; without a project, the player is asked to choose one.
    void StartOrStop() override;
    // A stop that the player did not ask for (the connection is lost for good): stops farming
    // when it runs, whatever slot of the project list is current; returns whether it did.
    bool StopFarming();
    void StopRunning() override { StopFarming(); }
    // After a reconnection or a new sign-in: farming goes on with the project that ran, its stop
    // conditions counting on. Nothing when none ran.
    void ResumeLastRun();
    // Asked when farming lost its login (the renewal got no key): true when someone else takes
    // it over (unattended play renews it); otherwise the message and the end of the program.
    void SetLoginLostHandler(std::function<bool()> handler) {
        m_loginLostHandler = std::move(handler);
    }

    const CreditFarm& Farm() const { return *m_farm; }
    // Whether the player has farming running (the stop caption shows).
    const LoopState& State() const override { return m_model.Loop(); }
    LoopRunner& Runner() override { return m_farm->Runner(); }
    CreditFarmingModel& Model() { return m_model; }

Q_SIGNALS:
    // A message for the player, in a box over the loop's view.
    void messageWanted(const QString& text);

private:
    // The start caption at once; the running cycle ends at its next look.
    void Stop();
    // 标签3 after farming has stopped: what still runs.
    void ShowStopped();
    void StartProject(const CreditProject& project, bool continueCounts);

    RunContext& m_ctx;
    CreditFarmingModel& m_model;
    StatusLog& m_log;
    ShellActions& m_shell;
    const CreditProject* m_lastProject = nullptr; // of the last start
    std::function<bool()> m_loginLostHandler;
    // Last, so that it goes first: no cycle reaches this object once it is being destroyed.
    std::unique_ptr<CreditFarm> m_farm;
};

} // namespace xy::play
