/*
 * Builds the three loops on their models, then the starter that is given them and the plan that
 * works through the starter. The rest comes in two later steps: Attach makes the profile and pet
 * bag handlers once a zone client exists, and StartAccount adds the statistics, which need that
 * pet bag handler. Questions from the control channel are passed on to the plan, the statistics or
 * the credit loop. Teardown follows its own order, so that whatever uses another part goes before
 * it.
 */
#include "headless_loops.h"

#include "auto/loop_runner.h"
#include "auto/reconnector.h"
#include "play/credit_farming_controller.h"
#include "play/fast_levelling_controller.h"
#include "play/pet_bag_controller.h"
#include "play/plan_controller.h"
#include "play/profile_controller.h"
#include "play/statistics_controller.h"
#include "play/unattended_loops.h"
#include "play/unattended_play_controller.h"
#include "play/wild_battle_controller.h"
#include "session/zone_client.h"
#include "util/gbk.h"

namespace xy::headless {

HeadlessLoops::HeadlessLoops(Settings settings, RunContext& ctx, StatusLog& log,
                             ShellActions& shell, std::function<bool()> loggedIn, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_ctx(ctx), m_log(log), m_shell(shell),
      m_views(m_wildModel, m_fastModel, m_creditModel, std::move(loggedIn)) {
    m_wild = std::make_unique<play::WildBattleController>(ctx, m_wildModel, log);
    m_fast = std::make_unique<play::FastLevellingController>(ctx, m_fastModel, log);
    // The settings parameter has been moved from by now, so the hosts are read from m_settings.
    m_credit = std::make_unique<play::CreditFarmingController>(
        ctx, m_creditModel, log, shell,
        CreditFarm::Settings{m_settings.services.gameSite.toStdString(),
                             m_settings.services.webApiHost.toStdString()});
    // What a loop's window would say in a box ("请先选择…") is a line of the status log.
    const auto say = [this](const QString& text) { m_shell.ShowMessage(text, {}); };
    // The empty title matters: HeadlessClient::ShowMessage then writes the text alone, with
    // nothing in front of it.
    connect(m_fast.get(), &play::FastLevellingController::messageWanted, this, say);
    connect(m_credit.get(), &play::CreditFarmingController::messageWanted, this, say);
    // The starter gets plain pointers to the loops and their models, so all three controllers must
    // exist before this.
    m_starter = std::make_unique<play::LoopStarter>(
        m_views, ctx, log,
        play::LoopStarter::Loops{m_wild.get(), &m_wildModel, m_fast.get(), &m_fastModel,
                                 m_credit.get(), &m_creditModel});
    m_plan = std::make_unique<play::PlanController>(m_settings.folder.root, ctx, log, *m_starter);
}

// The resets are written out because the members' declaration order would destroy the statistics
// before the loops, and what the loops report while stopping would have nowhere to go.
HeadlessLoops::~HeadlessLoops() {
    // They drive the loops.
    m_plan.reset();
    m_starter.reset();
    // The loops send and log through the context and the log: they stop first.
    m_credit.reset();
    m_fast.reset();
    m_wild.reset();
    // Written to the end once nothing reports any more.
    m_statistics.reset();
    // Only after the statistics, which StartAccount attached to this handler.
    m_petBag.reset();
    m_profile.reset();
}

LoopRunner& HeadlessLoops::WildRunner() {
    return m_wild->Runner();
}

void HeadlessLoops::ResumeWild() {
    m_wild->ResumeLastRun();
}

bool HeadlessLoops::OtherThanWildRuns() const {
    return m_fast->Runner().Running() || m_credit->Runner().Running();
}

// The controller is handed references to the loops, so it has to go before this object does;
// HeadlessClient's destructor resets it first.
void HeadlessLoops::Watch(play::UnattendedPlayController& unattended) {
    play::JoinLoopsToUnattendedPlay(unattended, *m_wild, *m_fast, *m_credit);
}

void HeadlessLoops::Attach(ZoneClient& zone) {
    m_profile = std::make_unique<play::ProfileController>(
        m_ctx, m_profileModel, m_log, m_shell, zone, m_settings.services.resourceBase.toStdString(),
        m_wildModel);
    m_petBag = std::make_unique<play::PetBagController>(
        m_ctx, m_petBagModel, zone.Routes(),
        play::PetBagController::Options{m_settings.folder.pictures,
                                        m_settings.services.resourceBase.toStdString()},
        m_wildModel);
    // The bag and pet 1's skills are wanted once a loop's view is open, as the windows' are.
    m_petBag->WatchBag([this] {
        // Credit farming alone does not ask for the bag, and the temple loop does not ask for the
        // skills below.
        return m_views.LoopOpen(plan::TaskKind::Wild) || m_views.LoopOpen(plan::TaskKind::Temple);
    });
    m_petBag->WatchSkills([this] { return m_views.LoopOpen(plan::TaskKind::Wild); });
    m_views.SetPetBag(m_petBag.get());
    // Temple starts check the line-up on a fresh pet bag list.
    m_starter->WatchPetBag(true);
    connect(m_petBag.get(), &play::PetBagController::petBagListed, m_starter.get(),
            &play::LoopStarter::PetBagListed);
}

void HeadlessLoops::FollowReconnection(Reconnector& reconnector) {
    // Queued, so the plan's slot runs from the event loop after the directly connected receivers
    // of the signal are done. With the plan as receiver, a call still pending when it is destroyed
    // is dropped.
    connect(&reconnector, &Reconnector::reconnected, m_plan.get(),
            &play::PlanController::OnReconnected, Qt::QueuedConnection);
}

void HeadlessLoops::StartAccount(ZoneClient& zone, const QString& statisticsDatabase) {
    // Runs once per account, and not before Attach. A call that comes too early leaves
    // AccountStarted() false, so a later one can still do the work; a repeated one keeps the
    // statistics already running.
    if (m_statistics || !m_petBag)
        return;
    m_statistics = std::make_unique<play::StatisticsController>(m_ctx, m_log, statisticsDatabase);
    m_statistics->AttachZone(zone.Session());
    m_statistics->AttachPetBag(*m_petBag);
}

std::optional<stats::StatsSummary> HeadlessLoops::SessionSummary() const {
    // Until the account is known there is no summary at all, which a caller can tell apart from a
    // summary of zeros.
    if (!m_statistics)
        return std::nullopt;
    return m_statistics->SessionSummary();
}

std::optional<stats::StatsSummary> HeadlessLoops::StatisticsFigures() const {
    if (!m_statistics)
        return std::nullopt;
    return m_statistics->Figures();
}

QJsonValue HeadlessLoops::PlanStatus() const {
    return m_plan->StatusJson();
}

bool HeadlessLoops::StartPlan(QString* reason) {
    return m_plan->Start(reason);
}

void HeadlessLoops::StopPlan() {
    m_plan->Stop();
}

bool HeadlessLoops::PlanActive() const {
    return m_plan->Active();
}

QStringList HeadlessLoops::PlanStartProblems() const {
    return m_plan->StartProblems();
}

bool HeadlessLoops::StopCreditFarming() {
    return m_credit->StopFarming();
}

} // namespace xy::headless
