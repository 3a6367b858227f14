#include "headless_loops.h"

#include "auto/loop_runner.h"
#include "auto/reconnector.h"
#include "models/loop_state.h"
#include "play/loop_controller.h"
#include "play/unattended_play_controller.h"
#include "session/zone_client.h"
#include "util/gbk.h"

namespace xy::headless {

// A loop this client cannot play yet: it stays idle and says so when started.
class PendingLoop : public play::LoopController {
public:
    PendingLoop(RunContext& ctx, StatusLog& log, QString name)
        : m_log(log), m_name(std::move(name)), m_runner(ctx, &m_state) {}
    void StartOrStop() override {
        m_log.AppendLog(GbkFromQString(m_name + QStringLiteral("在无显示的客户端里还不能运行")));
    }
    const LoopState& State() const override { return m_state; }
    LoopRunner& Runner() override { return m_runner; }

private:
    StatusLog& m_log;
    QString m_name;
    LoopState m_state;
    LoopRunner m_runner;
};

HeadlessLoops::HeadlessLoops(Settings settings, RunContext& ctx, StatusLog& log,
                             ShellActions& shell, std::function<bool()> loggedIn, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_ctx(ctx), m_log(log), m_shell(shell),
      m_views(ctx, m_wildModel, std::move(loggedIn)) {
    m_wild = std::make_unique<PendingLoop>(ctx, log, QStringLiteral("刷野"));
    m_fast = std::make_unique<PendingLoop>(ctx, log, QStringLiteral("急速刷级"));
    m_credit = std::make_unique<PendingLoop>(ctx, log, QStringLiteral("刷学分"));
    m_starter = std::make_unique<play::LoopStarter>(
        m_views, ctx, log,
        play::LoopStarter::Loops{m_wild.get(), &m_wildModel, m_fast.get(), &m_fastModel,
                                 m_credit.get(), &m_creditModel});
}

HeadlessLoops::~HeadlessLoops() {
    // It drives the loops.
    m_starter.reset();
    // The loops send and log through the context and the log: they stop first.
    m_credit.reset();
    m_fast.reset();
    m_wild.reset();
    m_profile.reset();
}

LoopRunner& HeadlessLoops::WildRunner() {
    return m_wild->Runner();
}

void HeadlessLoops::ResumeWild() {}

bool HeadlessLoops::OtherThanWildRuns() const {
    return m_fast->Runner().Running() || m_credit->Runner().Running();
}

void HeadlessLoops::Watch(play::UnattendedPlayController& unattended) {
    unattended.AddLoop(m_wild->Runner(), {}, QStringLiteral("monster-gone"));
    unattended.AddLoop(m_fast->Runner());
    unattended.AddLoop(m_credit->Runner());
}

void HeadlessLoops::Attach(ZoneClient& zone) {
    m_profile =
        std::make_unique<HeadlessProfile>(m_ctx, m_log, m_shell, zone, m_profileModel, m_wildModel);
}

void HeadlessLoops::FollowReconnection(Reconnector& /*reconnector*/) {}

void HeadlessLoops::StartAccount(ZoneClient& /*zone*/, const QString& /*statisticsDatabase*/) {
    m_accountStarted = true;
}

std::optional<stats::StatsSummary> HeadlessLoops::SessionSummary() const {
    return std::nullopt;
}

std::optional<stats::StatsSummary> HeadlessLoops::StatisticsFigures() const {
    return std::nullopt;
}

QJsonValue HeadlessLoops::PlanStatus() const {
    return QJsonValue::Null;
}

bool HeadlessLoops::StartPlan(QString* reason) {
    if (reason != nullptr)
        *reason = QStringLiteral("无显示的客户端还不能执行计划");
    return false;
}

void HeadlessLoops::StopPlan() {}

bool HeadlessLoops::PlanActive() const {
    return false;
}

QStringList HeadlessLoops::PlanStartProblems() const {
    return {QStringLiteral("无显示的客户端还不能执行计划")};
}

bool HeadlessLoops::StopCreditFarming() {
    return false;
}

} // namespace xy::headless
