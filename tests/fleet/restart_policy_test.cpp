// The fleet starts a client again after it ended by itself as the service unit does.

#include "fleet/restart_policy.h"

#include <gtest/gtest.h>

using xy::fleet::RestartPolicy;
using Verdict = RestartPolicy::Verdict;

namespace {

// Puts made-up times in milliseconds through RestartPolicy: NoteStart records a start, and
// AfterEnd turns an exit code, a crash flag and the time into a verdict with a wait. A start is
// noted before its end is judged, because the wait and the giving up depend on the starts still
// counted. The table judges one first end for each way to end, and the other tests keep one policy
// over several starts to check the growing wait, the window and the reset.
struct EndCase {
    const char* what;
    int exitCode;
    bool crashed;
    Verdict verdict;
};

class RestartAfterEndTest : public testing::TestWithParam<EndCase> {};

// With a single start noted, the verdict comes from the way the client ended and not from the
// number of starts. The wait is compared only where a restart follows.
TEST_P(RestartAfterEndTest, FollowsTheExitCode) {
    RestartPolicy policy;
    policy.NoteStart(0);
    const RestartPolicy::Decision decision =
        policy.AfterEnd(GetParam().exitCode, GetParam().crashed, 1000);
    EXPECT_EQ(decision.verdict, GetParam().verdict) << GetParam().what;
    if (decision.verdict == Verdict::Restart) {
        EXPECT_EQ(decision.waitMs, RestartPolicy::kFirstWaitMs);
    }
}

// A crash outweighs the code: 4 means Stay after a normal end but Restart after a crash, and 0
// likewise.
INSTANTIATE_TEST_SUITE_P(EveryEnd, RestartAfterEndTest,
                         testing::Values(EndCase{"a clean end", 0, false, Verdict::Stay},
                                         EndCase{"a failure", 1, false, Verdict::Restart},
                                         EndCase{"a wrong command line", 2, false, Verdict::Stay},
                                         EndCase{"the folder in use", 3, false, Verdict::Restart},
                                         EndCase{"the login refused", 4, false, Verdict::Stay},
                                         EndCase{"no connection", 5, false, Verdict::Restart},
                                         EndCase{"a sign-in needed", 6, false, Verdict::Stay},
                                         EndCase{"an update needed", 7, false, Verdict::Stay},
                                         EndCase{"a stalled loop", 8, false, Verdict::Restart},
                                         EndCase{"a crash", 0, true, Verdict::Restart},
                                         EndCase{"a crash with a final code", 4, true,
                                                 Verdict::Restart}));

TEST(RestartPolicyTest, WaitsLongerAfterEachQuickEndAndGivesUpAfterFiveStarts) {
    RestartPolicy policy;
    qint64 now = 0;
    std::vector<qint64> waits;
    for (int start = 1; start <= RestartPolicy::kStartBurst; ++start) {
        policy.NoteStart(now);
        const RestartPolicy::Decision decision = policy.AfterEnd(1, false, now + 1000);
        if (start < RestartPolicy::kStartBurst) {
            ASSERT_EQ(decision.verdict, Verdict::Restart) << "start " << start;
            waits.push_back(decision.waitMs);
            // The next start comes when the wait is over. The five starts fall at 0, 31'000,
            // 92'000, 213'000 and 454'000 ms, and the last still counts together with the first,
            // so its end gives Failed.
            now += 1000 + decision.waitMs;
        } else {
            EXPECT_EQ(decision.verdict, Verdict::Failed);
        }
    }
    EXPECT_EQ(waits, (std::vector<qint64>{30'000, 60'000, 120'000, 240'000}));
}

TEST(RestartPolicyTest, StartsLongAgoNoLongerCount) {
    RestartPolicy policy;
    // Four starts within three seconds: were they still counted, the one added later would be the
    // fifth and the verdict Failed.
    for (int start = 0; start < 4; ++start)
        policy.NoteStart(start * 1000);
    // Eleven minutes later only the start just made counts.
    const qint64 later = 11 * 60 * 1000;
    policy.NoteStart(later);
    const RestartPolicy::Decision decision = policy.AfterEnd(1, false, later + 1000);
    EXPECT_EQ(decision.verdict, Verdict::Restart);
    EXPECT_EQ(decision.waitMs, RestartPolicy::kFirstWaitMs);
}

TEST(RestartPolicyTest, TheLongestWaitIsCapped) {
    RestartPolicy policy;
    // Four is the most that a restart can still follow, since the end after a fifth start gives
    // up.
    for (int start = 0; start < 4; ++start)
        policy.NoteStart(0);
    // Four starts in the window: the wait would be 240 s; more never passes the cap.
    EXPECT_LE(policy.AfterEnd(1, false, 1).waitMs, RestartPolicy::kLongestWaitMs);
}

TEST(RestartPolicyTest, APersonsStartBeginsAFreshCount) {
    RestartPolicy policy;
    for (int start = 0; start < RestartPolicy::kStartBurst; ++start)
        policy.NoteStart(0);
    // Shows that the count is really used up, so that the restart below can only be due to Reset.
    ASSERT_EQ(policy.AfterEnd(1, false, 1).verdict, Verdict::Failed);
    // Forgets the starts noted so far; without it the start at 2 would be a sixth in the same
    // window.
    policy.Reset();
    policy.NoteStart(2);
    EXPECT_EQ(policy.AfterEnd(1, false, 3).verdict, Verdict::Restart);
}

} // namespace
