#pragma once

// What the control channel's bridge asks of the client it serves, so that it answers without a
// window: where the run stands, its records and log, the one starter, this session's
// statistics, the plan, and the two things only the process can do (show itself, end).

#include "stats/stats_summary.h"

#include "control/control_protocol.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace xy {
class StatusLog;
struct RunContext;
} // namespace xy

namespace xy::play {

class LoopStarter;

// Where the run stands, as others are told it.
enum class ClientPhase {
    SigningIn,
    SignInNeeded, // nobody can sign in here: waiting for a sign-in file
    LoggedIn,
    ConnectionLost,
    Reconnecting,
    WaitingForGame,
    Ending
};

class ControlledClient {
public:
    virtual ~ControlledClient() = default;

    virtual ClientPhase CurrentPhase() const = 0;
    virtual RunContext& Context() = 0;
    virtual StatusLog& Log() = 0;
    virtual LoopStarter& Starter() = 0;
    // This session's statistics, once logged in; and the statistics window's figures.
    virtual std::optional<stats::StatsSummary> SessionSummary() const = 0;
    virtual std::optional<stats::StatsSummary> StatisticsFigures() const = 0;

    // The control channel's "plan" (null without a plan), its start (false with the reason) and
    // its stop.
    virtual QJsonValue PlanStatus() const = 0;
    virtual bool StartPlan(QString* reason) = 0;
    virtual void StopPlan() = 0;
    // Credit farming's stop, whichever project runs; false when it does not run.
    virtual bool StopCreditFarming() = 0;
    // The push messages given up on (the status's push_failures).
    virtual qint64 PushFailures() const = 0;
    // The last push news of this session (the status's last_news); none from a client without
    // push messages.
    virtual std::optional<control::StatusNews> LastNews() const { return std::nullopt; }
    // The channel's sign-in request: a kept sign-in file handed to a client that waits for one.
    virtual QJsonObject AnswerSignIn(const control::Request& request) = 0;

    // The client has no windows at all (xingye-headless), as the status tells it.
    virtual bool Headless() const { return false; }
    // Raises the client's main window, or its sign-in window; false when there is none.
    virtual bool ShowItself() = 0;
    // Ends the program as a closed main window does, once the answer has gone.
    virtual void EndAsAsked() = 0;
};

} // namespace xy::play
