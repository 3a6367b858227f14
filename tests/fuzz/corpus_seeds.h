#pragma once

// The seeds of one fuzz target's corpus, for the tests that replay them.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace xy::fuzz {

struct Seed {
    std::string name;
    std::string bytes;
};

// Every file of tests/fuzz/corpus/<target>, by name.
inline std::vector<Seed> CorpusSeeds(const std::string& target) {
    std::vector<std::filesystem::path> paths;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(XY_FUZZ_CORPUS_DIR) / target))
        if (entry.is_regular_file())
            paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<Seed> seeds;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        seeds.push_back({path.filename().string(), std::string(std::istreambuf_iterator<char>(in),
                                                               std::istreambuf_iterator<char>())});
    }
    return seeds;
}

} // namespace xy::fuzz
