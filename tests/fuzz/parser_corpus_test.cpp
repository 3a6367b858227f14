// Every seed of the corpora of the readers of outside input (the award answer, the sign-in
// helper's lines, the INI files, the game data files, plan.ini, the kept sign-in, the push
// secrets, the login page's answers and the packet logs a replay reads), run through the same
// entry points as the fuzzers in every test run, and so under AddressSanitizer and
// UndefinedBehaviorSanitizer in the sanitizer build. Together the seeds reach what each reader can
// give.

#include "award_answer_fuzz_entry.h"
#include "control_channel_fuzz_entry.h"
#include "corpus_seeds.h"
#include "ini_fuzz_entry.h"
#include "kept_sign_in_fuzz_entry.h"
#include "login_page_fuzz_entry.h"
#include "plan_file_fuzz_entry.h"
#include "push_secrets_fuzz_entry.h"
#include "reference_data_fuzz_entry.h"
#include "replay_script_fuzz_entry.h"
#include "sign_in_messages_fuzz_entry.h"

#include <gtest/gtest.h>

namespace {

using xy::fuzz::CorpusSeeds;

// The pointer looks into the string itself and copies nothing, so the string must outlive its use.
// The size is passed beside it at each call, because a seed may hold NUL bytes and the pointer
// alone does not say where it ends.
const std::uint8_t* Data(const std::string& bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

TEST(ParserCorpus, EveryAwardAnswerSeedHoldsItsChecks) {
    const auto seeds = CorpusSeeds("award_answer");
    // Without this floor an empty or missing corpus would leave the loop with nothing to check,
    // and the test would pass. It is an ASSERT because the rest means nothing without seeds.
    ASSERT_GE(seeds.size(), 5u);
    for (const auto& seed : seeds)
        EXPECT_EQ(xy::fuzz::RunAwardAnswerInput(Data(seed.bytes), seed.bytes.size()), "")
            << seed.name;
}

// Each seed has to hold its own checks, while the counts are judged only as sums over the corpus.
// A seed without a single command is therefore fine as long as another seed has one.
TEST(ParserCorpus, EverySignInSeedReadsBackAndTogetherTheyHoldEveryMessage) {
    const auto seeds = CorpusSeeds("sign_in_messages");
    ASSERT_GE(seeds.size(), 5u);
    xy::fuzz::SignInRun total;
    for (const auto& seed : seeds) {
        const auto run = xy::fuzz::RunSignInMessagesInput(Data(seed.bytes), seed.bytes.size());
        // EXPECT instead of ASSERT lets the loop go on, so one run names every seed that fails.
        EXPECT_EQ(run.failed, "") << seed.name;
        total.commands += run.commands;
        total.events += run.events;
        total.cookies += run.cookies;
    }
    EXPECT_GT(total.commands, 0);
    // The comparison is strict: with 3 cookies in total, 3 events are not enough but 4 are. Events
    // that merely match the cookies in number do not satisfy it.
    EXPECT_GT(total.events, total.cookies);
    EXPECT_GT(total.cookies, 0);
}

TEST(ParserCorpus, EveryIniSeedGoesRoundAndTogetherTheySetAndRefuseValues) {
    const auto seeds = CorpusSeeds("ini");
    ASSERT_GE(seeds.size(), 5u);
    xy::fuzz::IniRun total;
    for (const auto& seed : seeds) {
        const auto run = xy::fuzz::RunIniInput(Data(seed.bytes), seed.bytes.size());
        EXPECT_EQ(run.failed, "") << seed.name;
        total.services += run.services;
        total.optionValues += run.optionValues;
        total.problems += run.problems;
    }
    EXPECT_GT(total.services, 0);
    EXPECT_GT(total.optionValues, 0);
    // Problems are wanted here, since a corpus of nothing but well-formed files would leave the
    // refusing side of the reader unvisited.
    EXPECT_GT(total.problems, 0);
}

TEST(ParserCorpus, EveryGameDataSeedIsReadAndTogetherTheyAreUsedAndRefused) {
    const auto seeds = CorpusSeeds("reference_data");
    ASSERT_GE(seeds.size(), 4u);
    int used = 0;
    int rejected = 0;
    int names = 0;
    int levels = 0;
    for (const auto& seed : seeds) {
        const auto run = xy::fuzz::RunReferenceDataInput(Data(seed.bytes), seed.bytes.size());
        EXPECT_EQ(run.failed, "") << seed.name;
        // The two flags count seeds, at most one each per seed, while the names and levels below
        // add up what was found within each seed.
        used += run.folderFileUsed ? 1 : 0;
        rejected += run.folderFileRejected ? 1 : 0;
        names += run.namesFound;
        levels += run.levelsFound;
    }
    EXPECT_GT(used, 0);
    EXPECT_GT(rejected, 0);
    EXPECT_GT(names, 0);
    EXPECT_GT(levels, 0);
}

TEST(ParserCorpus, EveryControlChannelSeedHoldsAndTogetherTheyAreReadAndRefused) {
    const auto seeds = CorpusSeeds("control_channel");
    ASSERT_GE(seeds.size(), 5u);
    int requests = 0;
    int refused = 0;
    for (const auto& seed : seeds) {
        const auto run = xy::fuzz::RunControlChannelInput(Data(seed.bytes), seed.bytes.size());
        EXPECT_EQ(run.failed, "") << seed.name;
        requests += run.requests;
        refused += run.refused;
    }
    // Requests and refusals are checked apart, so many of one kind cannot make up for having none
    // of the other.
    EXPECT_GT(requests, 0);
    EXPECT_GT(refused, 0);
}

TEST(ParserCorpus, EveryPlanSeedGoesRoundAndTogetherTheyHoldTasksAndProblems) {
    const auto seeds = CorpusSeeds("plan_file");
    ASSERT_GE(seeds.size(), 4u);
    xy::fuzz::PlanFileRun total;
    for (const auto& seed : seeds) {
        const auto run = xy::fuzz::RunPlanFileInput(Data(seed.bytes), seed.bytes.size());
        EXPECT_EQ(run.failed, "") << seed.name;
        // RunPlanFileInput sets the tasks only once the plan has read without problems. A refused
        // plan adds to the problems alone, so the corpus needs accepted plans as well as refused
        // ones.
        total.tasks += run.tasks;
        total.problems += run.problems;
    }
    EXPECT_GT(total.tasks, 0);
    EXPECT_GT(total.problems, 0);
}

TEST(ParserCorpus, EveryKeptSignInSeedRestoresOnlyTheGamesCookiesAndKeepsThem) {
    const auto seeds = CorpusSeeds("kept_sign_in");
    ASSERT_GE(seeds.size(), 4u);
    int restored = 0;
    int withNone = 0;
    for (const auto& seed : seeds) {
        const auto run = xy::fuzz::RunKeptSignInInput(Data(seed.bytes), seed.bytes.size());
        EXPECT_EQ(run.failed, "") << seed.name;
        // A refusal is reported apart from a failed check, so it needs an expectation of its own;
        // an empty failed text does not rule it out.
        EXPECT_FALSE(run.refused) << seed.name;
        restored += run.restored;
        // Counts the seeds that restore nothing. Seeds restoring 2, 0 and 1 cookies give a
        // restored sum of 3 and a withNone of 1, and the sum alone would not show that the empty
        // case was reached.
        withNone += run.restored == 0 ? 1 : 0;
    }
    EXPECT_GT(restored, 0);
    EXPECT_GT(withNone, 0);
}

TEST(ParserCorpus, EveryPushSecretsSeedGoesRound) {
    const auto seeds = CorpusSeeds("push_secrets");
    ASSERT_GE(seeds.size(), 4u);
    int values = 0;
    for (const auto& seed : seeds) {
        const auto run = xy::fuzz::RunPushSecretsInput(Data(seed.bytes), seed.bytes.size());
        EXPECT_EQ(run.failed, "") << seed.name;
        values += run.values;
    }
    // RunPushSecretsInput also succeeds on a file that gives no values, so without this sum the
    // round trips could all have been made with nothing in them.
    EXPECT_GT(values, 0);
}

TEST(ParserCorpus, TheLoginPageSeedsGiveEveryStateOfTheSession) {
    const auto seeds = CorpusSeeds("login_page");
    ASSERT_GE(seeds.size(), 5u);
    xy::fuzz::LoginPageRun total;
    for (const auto& seed : seeds) {
        const auto run = xy::fuzz::RunLoginPageInput(Data(seed.bytes), seed.bytes.size());
        EXPECT_EQ(run.failed, "") << seed.name;
        total.signedIn += run.signedIn;
        total.signedOut += run.signedOut;
        total.noAnswer += run.noAnswer;
    }
    // One expectation for each outcome, so a failure shows which of the three the seeds no longer
    // reach.
    EXPECT_GT(total.signedIn, 0);
    EXPECT_GT(total.signedOut, 0);
    EXPECT_GT(total.noAnswer, 0);
}

TEST(ParserCorpus, TheReplaySeedsGiveConnectionsServerPacketsAndUnreadLines) {
    const auto seeds = CorpusSeeds("replay_script");
    ASSERT_GE(seeds.size(), 4u);
    xy::fuzz::ReplayScriptRun total;
    for (const auto& seed : seeds) {
        const auto run = xy::fuzz::RunReplayScriptInput(Data(seed.bytes), seed.bytes.size());
        EXPECT_EQ(run.failed, "") << seed.name;
        total.connections += run.connections;
        total.serverPackets += run.serverPackets;
        total.unreadLines += run.unreadLines;
    }
    // At least 4 connections are needed over the whole corpus, not in one log: sums of 1, 1, 1 and
    // 1 pass, while 3 in a single log and none elsewhere do not.
    EXPECT_GT(total.connections, 3);
    EXPECT_GT(total.serverPackets, 0);
    EXPECT_GT(total.unreadLines, 0);
}

} // namespace
