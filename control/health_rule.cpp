#include "health_rule.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace xy::control {

namespace {

// A wild battle with its pre-battle requests and turns, however slowly the game answers.
constexpr std::chrono::seconds kWildPeriod{120};
// A temple run: the travel to the hall, the entry and several battles.
constexpr std::chrono::seconds kTemplePeriod{180};
// A credit cycle: 38 one-second rounds, the award call and the cycle's end.
constexpr std::chrono::seconds kCreditPeriod{60};

HealthVerdict Verdict(Health health, QString why) {
    return {health, std::move(why), -1, 0};
}

} // namespace

std::chrono::seconds ExpectedLoopPeriod(const QString& loop) {
    if (loop == "none"_L1)
        return std::chrono::seconds{0};
    if (loop == "wild"_L1)
        return kWildPeriod;
    if (loop == "credit"_L1)
        return kCreditPeriod;
    return kTemplePeriod;
}

HealthVerdict JudgeHealth(const Status* status, const QDateTime& now) {
    if (status == nullptr)
        return Verdict(Health::Unreachable, u"no-answer"_s);
    if (status->phase != "logged-in"_L1)
        return Verdict(Health::Healthy, u"not-logged-in"_s);
    if (status->loop.isEmpty() || status->loop == "none"_L1)
        return Verdict(Health::Healthy, u"idle"_s);
    if (status->suspended)
        return Verdict(Health::Healthy, u"over-use"_s);
    // Quiet since the later of the last progress and the loop's start: a loop started a minute
    // ago has not had its first battle yet.
    QDateTime since = status->loopSince;
    if (status->lastProgress.isValid() && (!since.isValid() || status->lastProgress > since))
        since = status->lastProgress;
    if (!since.isValid())
        return Verdict(Health::Healthy, u"no-record"_s);
    HealthVerdict verdict;
    verdict.quietSec = std::max<qint64>(0, since.secsTo(now));
    verdict.allowedSec = kStallPeriods * ExpectedLoopPeriod(status->loop).count();
    const bool stalled = verdict.quietSec > verdict.allowedSec;
    verdict.health = stalled ? Health::Stalled : Health::Healthy;
    verdict.why = stalled ? u"no-progress"_s : u"advancing"_s;
    return verdict;
}

QString HealthName(Health health) {
    switch (health) {
    case Health::Healthy:
        return u"healthy"_s;
    case Health::Stalled:
        return u"stalled"_s;
    case Health::Unreachable:
        return u"unreachable"_s;
    }
    return {};
}

} // namespace xy::control
