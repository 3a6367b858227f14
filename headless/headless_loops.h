#pragma once

// The play controllers of a client without windows: the records' models and the handlers that
// fill them from the zone client, the loops (wild battles, temple methods, credit farming), the
// one starter with views that are no windows, the plan and the account's statistics. What a window
// would show of them goes to the status log.
//
//   HeadlessLoops loops({folder, services}, ctx, log, shell, [] { return loggedIn; });
//   loops.Watch(unattended);            // the loops' stops, resumes and stop conditions
//   loops.Attach(zone);                 // once the zone client exists
//   loops.StartAccount(zone, database); // once the account is known

#include "app/service_settings.h"
#include "app/working_folder.h"
#include "game/run_context.h"
#include "headless/headless_views.h"
#include "models/credit_farming_model.h"
#include "models/fast_levelling_model.h"
#include "models/pet_bag_model.h"
#include "models/profile_model.h"
#include "models/wild_battle_model.h"
#include "play/loop_starter.h"
#include "session/shell_actions.h"
#include "session/status_log.h"
#include "stats/stats_summary.h"

#include <QJsonValue>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace xy {
class LoopRunner;
class Reconnector;
class ZoneClient;
} // namespace xy

namespace xy::play {
class CreditFarmingController;
class FastLevellingController;
class PetBagController;
class PlanController;
class ProfileController;
class StatisticsController;
class UnattendedPlayController;
class WildBattleController;
} // namespace xy::play

namespace xy::headless {

class HeadlessLoops : public QObject {
    Q_OBJECT
public:
    struct Settings {
        app::WorkingFolder folder;
        app::ServiceSettings services;
    };

    // Everything given must outlive this; window thread. loggedIn says whether the client is
    // logged in and connected (a start without a click waits for it).
    HeadlessLoops(Settings settings, RunContext& ctx, StatusLog& log, ShellActions& shell,
                  std::function<bool()> loggedIn, QObject* parent = nullptr);
    ~HeadlessLoops() override;

    play::LoopStarter& Starter() { return *m_starter; }
    // The wild battle loop's runner, whose over-use notice a --start wild waits out.
    LoopRunner& WildRunner();
    // The wild battle loop goes on with what it fought (after the game's hour of suspension).
    void ResumeWild();
    bool OtherThanWildRuns() const;

    // Each loop's stops, stop conditions and what goes on once the client is back.
    void Watch(play::UnattendedPlayController& unattended);
    // The zone client's routes of the profile, the scene and the pet bag.
    void Attach(ZoneClient& zone);
    // From Attach on; null before.
    play::PetBagController* PetBag() const { return m_petBag.get(); }
    void FollowReconnection(Reconnector& reconnector);
    // The account is known: its statistics start.
    void StartAccount(ZoneClient& zone, const QString& statisticsDatabase);
    bool AccountStarted() const { return m_statistics != nullptr; }

    // What the control channel asks of them.
    std::optional<stats::StatsSummary> SessionSummary() const;
    std::optional<stats::StatsSummary> StatisticsFigures() const;
    QJsonValue PlanStatus() const;
    bool StartPlan(QString* reason);
    void StopPlan();
    bool PlanActive() const;
    // Why the plan cannot start (empty: it can).
    QStringList PlanStartProblems() const;
    bool StopCreditFarming();

private:
    Settings m_settings;
    RunContext& m_ctx;
    StatusLog& m_log;
    ShellActions& m_shell;
    WildBattleModel m_wildModel;
    FastLevellingModel m_fastModel;
    CreditFarmingModel m_creditModel;
    PetBagModel m_petBagModel{m_ctx};
    ProfileModel m_profileModel;
    std::unique_ptr<play::WildBattleController> m_wild;
    std::unique_ptr<play::FastLevellingController> m_fast;
    std::unique_ptr<play::CreditFarmingController> m_credit;
    std::unique_ptr<play::ProfileController> m_profile;       // from the zone client on
    std::unique_ptr<play::PetBagController> m_petBag;         // from the zone client on
    std::unique_ptr<play::StatisticsController> m_statistics; // from the account on
    HeadlessLoopViews m_views;
    std::unique_ptr<play::LoopStarter> m_starter; // after the loops it starts
    std::unique_ptr<play::PlanController> m_plan; // after the loops it drives
};

} // namespace xy::headless
