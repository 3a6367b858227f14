// Every seed of the dispatcher's fuzz corpus, run through the same entry point as the fuzzer, in
// every test run (and so under AddressSanitizer and UndefinedBehaviorSanitizer in the sanitizer
// build).

#include "dispatcher_fuzz_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::vector<std::filesystem::path> Seeds() {
    std::vector<std::filesystem::path> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(XY_FUZZ_CORPUS_DIR))
        if (entry.is_regular_file())
            seeds.push_back(entry.path());
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

TEST(DispatcherCorpus, EverySeedRunsAndTogetherTheyReachEveryRoute) {
    const auto seeds = Seeds();
    ASSERT_GE(seeds.size(), 10u);
    std::map<std::string, int> total;
    for (const auto& seed : seeds) {
        std::ifstream in(seed, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>()};
        const auto summary = xy::fuzz::RunDispatcherInput(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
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
