// The seeds of the fleet's request fuzzer, run through its entry in every test run: each holds
// the gate's and the route's promises, and together they pass, trade, refuse, log in and route.

#include "corpus_seeds.h"
#include "fleet_request_fuzz_entry.h"

#include <gtest/gtest.h>

namespace {

const std::uint8_t* Data(const std::string& bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

TEST(FleetRequestCorpus, EverySeedHoldsAndTogetherTheyReachEveryVerdict) {
    const auto seeds = xy::fuzz::CorpusSeeds("fleet_request");
    ASSERT_GE(seeds.size(), 10u);
    xy::fuzz::FleetRequestRun total;
    for (const auto& seed : seeds) {
        const auto run = xy::fuzz::RunFleetRequestInput(Data(seed.bytes), seed.bytes.size());
        EXPECT_EQ(run.failed, "") << seed.name;
        total.passed += run.passed;
        total.traded += run.traded;
        total.refused += run.refused;
        total.loggedIn += run.loggedIn;
        total.routed += run.routed;
    }
    EXPECT_GT(total.passed, 0);
    EXPECT_GT(total.traded, 0);
    EXPECT_GT(total.refused, 0);
    EXPECT_EQ(total.loggedIn, 1);
    EXPECT_GE(total.routed, 3);
}

} // namespace
