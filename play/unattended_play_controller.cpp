#include "play/unattended_play_controller.h"

#include "auto/reconnector.h"
#include "play/push_controller.h"
#include "session/zone_client.h"
#include "util/gbk.h"

#include <QCoreApplication>
#include <QDir>

#include <utility>

namespace xy::play {

UnattendedPlayController::UnattendedPlayController(const QString& folder, RunContext& ctx,
                                                   StatusLog& log, QObject* parent)
    : QObject(parent), m_path(QDir(folder).filePath(PlayOptionsFile::FileName())), m_ctx(ctx),
      m_log(log) {
    connect(qApp, &QCoreApplication::aboutToQuit, this, &UnattendedPlayController::ProgramEnding);
    Load();
}

UnattendedPlayController::~UnattendedPlayController() = default;

void UnattendedPlayController::Load() {
    QStringList problems;
    m_file = PlayOptionsFile::Load(m_path, &problems);
    for (const QString& problem : problems)
        m_log.AppendLog(GbkFromQString(problem));
    Apply();
}

void UnattendedPlayController::Apply() {
    for (const Loop& loop : m_loops)
        loop.runner->SetStopConditions(Options().stop, &m_log);
    if (m_reconnector)
        m_reconnector->SetOptions(Options().reconnect);
    Q_EMIT optionsApplied();
}

void UnattendedPlayController::AddLoop(LoopRunner& runner, std::function<void()> resume,
                                       QString selfStop) {
    m_loops.push_back({&runner, std::move(resume), std::move(selfStop)});
    runner.SetStopConditions(Options().stop, &m_log);
    connect(&runner, &LoopRunner::loopStopped, this, [this, &runner] { OnLoopStopped(runner); });
}

void UnattendedPlayController::Attach(ZoneClient& zone, ShellActions& shell, const Text& webApiHost,
                                      const SignInPages* pages) {
    m_reconnector = std::make_unique<Reconnector>(zone, m_ctx, m_log, shell, webApiHost);
    m_reconnector->SetOptions(Options().reconnect);
    if (pages != nullptr)
        m_reconnector->SetSignInPages(
            pages->loginPage.toStdString(),
            {pages->landingPage.toStdString(), pages->siteLoginPage.toStdString()});
    connect(m_reconnector.get(), &Reconnector::connectionGone, this,
            &UnattendedPlayController::OnConnectionGone);
    // Before the loops are stopped: the ones running now go on after the sign-in.
    connect(m_reconnector.get(), &Reconnector::signInNeeded, this, [this] {
        bool anyRunning = false;
        for (Loop& loop : m_loops) {
            anyRunning = anyRunning || loop.runner->Running();
            loop.resumeAfter = loop.resumeAfter || (loop.resume && loop.runner->Running());
        }
        // A stopped loop says why in its notification; with none running the sign-in is said
        // on its own once the reason comes.
        m_notifySignIn = !anyRunning;
        m_signingIn = true;
        if (!m_signInWaited || !m_signInWaited())
            Tell(QStringLiteral("sign-in-needed"), {},
                 QStringLiteral("网页登录已失效，需要有人在登录窗口重新登录"));
        Q_EMIT signInNeeded();
    });
    connect(m_reconnector.get(), &Reconnector::reconnecting, this, [this] {
        // The loops running when the connection goes are the ones that go on once the client
        // is back, whether they waited meanwhile or a run cut by the loss ended them.
        for (Loop& loop : m_loops)
            loop.resumeAfter = loop.resumeAfter || (loop.resume && loop.runner->Running());
        m_activityBeforeLoss = m_log.Activity();
        m_log.ShowActivity(QStringLiteral("正在重新连接...."));
    });
    connect(m_reconnector.get(), &Reconnector::reconnected, this, [this] {
        m_signingIn = false;
        // The loops that waited go on: 当前状态 says so again.
        if (!m_activityBeforeLoss.isEmpty())
            m_log.ShowActivity(m_activityBeforeLoss);
        m_activityBeforeLoss.clear();
        for (Loop& loop : m_loops)
            // A worker still finishing takes the resumed loop over.
            if (std::exchange(loop.resumeAfter, false) && !loop.runner->Running())
                loop.resume();
    });
}

void UnattendedPlayController::MarkForResume(LoopRunner& runner) {
    for (Loop& loop : m_loops)
        if (loop.runner == &runner && loop.resume)
            loop.resumeAfter = true;
}

void UnattendedPlayController::ProgramEnding() {
    if (m_reconnector)
        m_reconnector->ProgramEnding();
}

bool UnattendedPlayController::Save(const PlayOptions& options,
                                    const std::optional<push::PushSettings>& push,
                                    QString* failure) {
    PlayOptionsFile changed = m_file;
    changed.SetOptions(options);
    QString reason;
    const bool secretsKept =
        !push || !m_push || !changed.Complete() || m_push->Store(changed, *push, &reason);
    if (!secretsKept || !changed.Save(m_path, &reason)) {
        if (failure != nullptr)
            *failure = reason;
        return false;
    }
    Load();
    if (push && m_push)
        m_push->Apply(*push);
    return true;
}

void UnattendedPlayController::AddOtherLoop(std::function<bool()> stop) {
    m_otherLoops.push_back(std::move(stop));
}

void UnattendedPlayController::SignedInAgain() {
    if (m_reconnector)
        m_reconnector->SignedIn();
}

void UnattendedPlayController::OnConnectionGone(const QString& why) {
    // Given up: nothing goes on by itself any more (a new sign-in marks them again).
    if (m_reconnector == nullptr || !m_reconnector->Reconnecting())
        for (Loop& loop : m_loops)
            loop.resumeAfter = false;
    m_goneReason = Options().reconnect.enabled ? QStringLiteral("reconnect-gave-up")
                                               : QStringLiteral("connection-lost");
    // Nothing waits for the connection any more; the loops stopped below say so too.
    m_activityBeforeLoss.clear();
    m_log.ShowActivity(LoopActivity::IdleCaption());
    // The loops of their own kind first: their stop tidies their windows as the player's does.
    for (const auto& stop : m_otherLoops)
        if (stop())
            Notify(why, m_signingIn ? QString() : m_goneReason);
    for (const Loop& loop : m_loops)
        loop.runner->StopFor(LoopStopCause::Connection, why);
    if (std::exchange(m_notifySignIn, false))
        Notify(why, {}); // the sign-in's own news has been told
}

void UnattendedPlayController::OnLoopStopped(LoopRunner& runner) {
    switch (runner.LastStopCause()) {
    case LoopStopCause::Player:
    case LoopStopCause::Task: // the plan goes on with its next task and says so itself
        return;
    case LoopStopCause::Loop: {
        // Only the over-use notice: a choice without codes stops at the start click.
        if (m_ctx.automation.suspended.load() != 0) {
            Notify(QStringLiteral("账号使用过度"), QStringLiteral("over-use"));
            return;
        }
        // After runs had been played the loop's own run ended it: nobody clicked.
        if (runner.RunsCompleted() == 0)
            return;
        const auto loop = std::find_if(m_loops.begin(), m_loops.end(),
                                       [&runner](const Loop& l) { return l.runner == &runner; });
        const QString reason = loop != m_loops.end() ? loop->selfStop : QStringLiteral("error");
        Tell(QStringLiteral("loop-stopped"), reason,
             reason == u"monster-gone" ? QStringLiteral("所选怪物已不在当前地图，挂机停止")
                                       : QStringLiteral("挂机出错停止"));
        return;
    }
    case LoopStopCause::Condition:
        Notify(runner.LastStopReason(), QStringLiteral("stop-condition"));
        return;
    case LoopStopCause::Connection:
        if (m_signingIn) {
            // The sign-in's own news says so; the bubble stays as it was.
            Notify(runner.LastStopReason(), {});
            return;
        }
        Notify(runner.LastStopReason(),
               m_goneReason.isEmpty() ? QStringLiteral("connection-lost") : m_goneReason);
        return;
    }
}

void UnattendedPlayController::Tell(const QString& event, const QString& reason,
                                    const QString& text) {
    if (PlayerNewsSink* news = m_ctx.news.load())
        news->Tell({event, reason, text});
}

void UnattendedPlayController::Notify(const QString& why, const QString& reason) {
    if (!reason.isEmpty())
        Tell(QStringLiteral("loop-stopped"), reason, why);
    if (Options().notify)
        Q_EMIT stoppedByItself(why);
}

} // namespace xy::play
