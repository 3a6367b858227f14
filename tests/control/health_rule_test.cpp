// The health rule: a status answer (or none) and the time now give healthy, stalled or
// unreachable, the same for every face that asks.

#include "control/health_rule.h"

#include <gtest/gtest.h>

#include <optional>

using namespace xy::control;
using namespace Qt::StringLiterals;

namespace {

// Pins the rule that turns a client's status and a clock into a verdict with a short word for the
// reason. Rows of HealthCase feed one parameterised test: StatusOf turns a row's ages into times
// before kNow, the status goes into its wire form and back, and JudgeHealth judges what came out.
// Two plain tests then check the numbers underneath, the period of each loop and the quiet and
// allowed seconds of a verdict. The clock is fixed, so ages of 360 and 361 seconds fall on the
// same sides of the limit in every run.
const QDateTime kNow = QDateTime::fromString(u"2027-01-04T12:00:00.000Z"_s, Qt::ISODateWithMs);

struct HealthCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    bool answered;
    const char* phase;
    const char* loop;
    // Ages count back from kNow; a negative one lies ahead of it, as when two clocks disagree.
    std::optional<int> progressAgoSec; // the last battle, run or cycle; nothing: none yet
    std::optional<int> loopAgoSec;     // the loop's start; nothing: not told
    bool suspended;
    Health health;
    const char* why;
};

// A missing age leaves its QDateTime unset, which is how "none yet" and "not told" reach the rule.
// Writing kNow instead would make a silent loop look fresh.
Status StatusOf(const HealthCase& c) {
    Status status;
    status.phase = QString::fromLatin1(c.phase);
    status.loop = QString::fromLatin1(c.loop);
    if (c.progressAgoSec)
        status.lastProgress = kNow.addSecs(-*c.progressAgoSec);
    if (c.loopAgoSec)
        status.loopSince = kNow.addSecs(-*c.loopAgoSec);
    status.suspended = c.suspended;
    return status;
}

class HealthRule : public testing::TestWithParam<HealthCase> {};

TEST_P(HealthRule, JudgesByProgress) {
    const HealthCase& c = GetParam();
    const Status status = StatusOf(c);
    // Through the wire, as xingye-ctl sees it.
    const Status asked = StatusFromAnswer(StatusAnswer(status));
    // A null status stands for a client that gave no answer, so the phase and loop of such a row
    // play no part.
    const HealthVerdict verdict = JudgeHealth(c.answered ? &asked : nullptr, kNow);
    EXPECT_EQ(HealthName(verdict.health), HealthName(c.health));
    EXPECT_EQ(verdict.why, QString::fromLatin1(c.why));
}

constexpr std::nullopt_t kNone = std::nullopt;

// A loop may be quiet for three of its periods, the limit included: wild has 3 x 120 = 360
// seconds, so 360 is healthy and 361 stalled. Temple has 540, between the 480 and 600 tried, and
// credit 180, between 120 and 240. Quiet time runs from the later of loop start and last progress,
// so progress 7200 seconds old does no harm to a loop restarted 60 seconds ago. Over-use, a phase
// other than logged-in, or no loop makes the client healthy whatever the ages say.
INSTANTIATE_TEST_SUITE_P(
    Table, HealthRule,
    testing::Values(HealthCase{"no_answer", false, "", "", kNone, kNone, false, Health::Unreachable,
                               "no-answer"},
                    HealthCase{"wild_battle_a_minute_ago", true, "logged-in", "wild", 60, 3600,
                               false, Health::Healthy, "advancing"},
                    HealthCase{"wild_at_three_periods", true, "logged-in", "wild", 360, 3600, false,
                               Health::Healthy, "advancing"},
                    HealthCase{"wild_past_three_periods", true, "logged-in", "wild", 361, 3600,
                               false, Health::Stalled, "no-progress"},
                    HealthCase{"wild_never_fought_since_long", true, "logged-in", "wild", kNone,
                               400, false, Health::Stalled, "no-progress"},
                    HealthCase{"wild_just_started", true, "logged-in", "wild", kNone, 30, false,
                               Health::Healthy, "advancing"},
                    HealthCase{"old_progress_but_loop_restarted", true, "logged-in", "wild", 7200,
                               60, false, Health::Healthy, "advancing"},
                    HealthCase{"temple_run_eight_minutes_ago", true, "logged-in", "temple-2", 480,
                               3600, false, Health::Healthy, "advancing"},
                    HealthCase{"temple_run_ten_minutes_ago", true, "logged-in", "temple-0", 600,
                               3600, false, Health::Stalled, "no-progress"},
                    HealthCase{"credit_cycle_two_minutes_ago", true, "logged-in", "credit", 120,
                               3600, false, Health::Healthy, "advancing"},
                    HealthCase{"credit_cycle_four_minutes_ago", true, "logged-in", "credit", 240,
                               3600, false, Health::Stalled, "no-progress"},
                    HealthCase{"stopped_by_hand_long_ago", true, "logged-in", "none", 86400, kNone,
                               false, Health::Healthy, "idle"},
                    HealthCase{"over_use_hour", true, "logged-in", "wild", 3000, 3600, true,
                               Health::Healthy, "over-use"},
                    HealthCase{"waiting_for_game", true, "waiting-for-game", "wild", 7200, 9000,
                               false, Health::Healthy, "not-logged-in"},
                    HealthCase{"signing_in", true, "signing-in", "none", kNone, kNone, false,
                               Health::Healthy, "not-logged-in"},
                    HealthCase{"reconnecting", true, "reconnecting", "wild", 900, 3600, false,
                               Health::Healthy, "not-logged-in"},
                    HealthCase{"old_client_without_times", true, "logged-in", "wild", kNone, kNone,
                               false, Health::Healthy, "no-record"},
                    HealthCase{"progress_ahead_of_now", true, "logged-in", "wild", -30, 3600, false,
                               Health::Healthy, "advancing"}),
    [](const testing::TestParamInfo<HealthCase>& info) { return info.param.name; });

TEST(HealthRule, GivesEachLoopItsPeriod) {
    EXPECT_EQ(ExpectedLoopPeriod(u"wild"_s).count(), 120);
    EXPECT_EQ(ExpectedLoopPeriod(u"credit"_s).count(), 60);
    // The temple loops carry a number after the dash, and the period asked for here is that of
    // temple-3; the table above uses temple-0 and temple-2 against the same 180 seconds.
    EXPECT_EQ(ExpectedLoopPeriod(u"temple-3"_s).count(), 180);
    // With no loop there is nothing to wait for, so the period is zero.
    EXPECT_EQ(ExpectedLoopPeriod(u"none"_s).count(), 0);
}

TEST(HealthRule, SaysHowLongTheLoopHasBeenQuiet) {
    Status status;
    status.phase = u"logged-in"_s;
    status.loop = u"wild"_s;
    // The loop began 1000 seconds ago but last advanced 400 seconds ago. The later time counts, so
    // the verdict must say 400 quiet seconds against 360 allowed.
    status.loopSince = kNow.addSecs(-1000);
    status.lastProgress = kNow.addSecs(-400);
    const HealthVerdict verdict = JudgeHealth(&status, kNow);
    EXPECT_EQ(verdict.quietSec, 400);
    EXPECT_EQ(verdict.allowedSec, 360);
}

} // namespace
