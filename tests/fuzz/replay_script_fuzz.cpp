// libFuzzer target: any packet log through the simulator's replay reader. Built with
// XY_BUILD_FUZZ=ON and clang; scripts/fuzz.sh runs it.

#include "replay_script_fuzz_entry.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto run = xy::fuzz::RunReplayScriptInput(data, size); !run.failed.empty()) {
        std::fprintf(stderr, "replay_script: %s\n", run.failed.c_str());
        std::abort();
    }
    return 0;
}
