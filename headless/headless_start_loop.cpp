/*
 * Turns the parsed --start choice into a connection on the client's loggedIn signal.
 * CheckPlanStart runs first and can end the start; StartOnceLoggedIn then returns the object that
 * is the connection's context, so destroying it disconnects the start.
 */
#include "headless_start_loop.h"

#include "auto/overuse_wait.h"
#include "headless/headless_client.h"
#include "play/loop_starter.h"
#include "util/gbk.h"

using namespace Qt::StringLiterals;

namespace xy::headless {

bool CheckPlanStart(HeadlessClient& client, const app::CommandLine& commandLine) {
    if (commandLine.startLoop != u"plan"_s)
        return true;
    // All problems are logged before the answer is given, so one attempt shows the whole list.
    const QStringList problems = client.Loops().PlanStartProblems();
    for (const QString& problem : problems)
        client.Log().AppendLog(GbkFromQString(u"--start plan: "_s + problem));
    return problems.isEmpty();
}

std::unique_ptr<QObject> StartOnceLoggedIn(HeadlessClient& client,
                                           const app::CommandLine& commandLine) {
    if (commandLine.startLoop == u"plan"_s) {
        auto holder = std::make_unique<QObject>();
        // Not a single-shot connection: each loggedIn emitted while the holder lives runs this
        // again.
        QObject::connect(&client, &HeadlessClient::loggedIn, holder.get(), [&client] {
            QString reason;
            if (!client.StartPlan(&reason))
                client.Log().AppendLog(GbkFromQString(u"计划无法开始："_s + reason));
        });
        return holder;
    }
    const std::optional<plan::PlanTask> task = app::StartTask(commandLine);
    if (!task)
        return nullptr;
    HeadlessLoops& loops = client.Loops();
    // Nobody is there to start it again after the game's hour of suspension.
    std::unique_ptr<QObject> holder =
        task->kind == plan::TaskKind::Wild
            ? std::make_unique<OveruseWait>(client.Context(), client.Log(), loops.WildRunner(),
                                            [&loops] {
                                                // The wild loop resumes only when no plan is active
                                                // and no other loop runs; the result tells
                                                // OveruseWait whether it did.
                                                if (loops.PlanActive() || loops.OtherThanWildRuns())
                                                    return false;
                                                loops.ResumeWild();
                                                return true;
                                            })
            : std::make_unique<QObject>();
    // The task is captured by value, because the local optional is gone by the time loggedIn
    // arrives.
    QObject::connect(&client, &HeadlessClient::loggedIn, holder.get(), [&client, task = *task] {
        client.Starter().Begin(task, {}, play::StartFor::CommandLine);
    });
    return holder;
}

} // namespace xy::headless
