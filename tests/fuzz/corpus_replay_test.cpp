// Every seed of the dispatcher's fuzz corpus, run through the same entry point as the fuzzer, in
// every test run (and so under AddressSanitizer and UndefinedBehaviorSanitizer in the sanitizer
// build).

#include "corpus_seeds.h"
#include "dispatcher_fuzz_entry.h"

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(DispatcherCorpus, EverySeedRunsAndTogetherTheyReachEveryRoute) {
    const auto seeds = xy::fuzz::CorpusSeeds("dispatcher");
    ASSERT_GE(seeds.size(), 10u);
    std::map<std::string, int> total;
    for (const auto& seed : seeds) {
        const auto summary = xy::fuzz::RunDispatcherInput(
            reinterpret_cast<const std::uint8_t*>(seed.bytes.data()), seed.bytes.size());
        for (const auto& [name, count] : summary.counts)
            total[name] += count;
    }
    for (const char* name :
         {"login",     "title",         "timer",     "message",        "end",
          "reconnect", "money",         "avatar",    "online time",    "clear monsters",
          "monsters",  "bag",           "warehouse", "warehouse rows", "warehouse broken",
          "stored",    "stored skills", "skills",    "battle over",    "suspended",
          "holding"})
        EXPECT_GT(total[name], 0) << name;
}

TEST(DispatcherCorpus, EmptyAndTinyInputsDoNothing) {
    const std::uint8_t none[] = {0};
    EXPECT_TRUE(xy::fuzz::RunDispatcherInput(none, 0).counts.empty());
    EXPECT_TRUE(xy::fuzz::RunDispatcherInput(none, 1).counts.empty());
    const std::uint8_t lyingLength[] = {0x03, 0xFF, 0xFF, 0x95, 0x27};
    EXPECT_TRUE(xy::fuzz::RunDispatcherInput(lyingLength, sizeof lyingLength).counts.empty());
}

} // namespace
