// libFuzzer target: any bytes a peer may send to a client's control channel. Built with
// XY_BUILD_FUZZ=ON and clang; scripts/fuzz.sh runs it.

#include "control_channel_fuzz_entry.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto run = xy::fuzz::RunControlChannelInput(data, size); !run.failed.empty()) {
        std::fprintf(stderr, "control channel: %s\n", run.failed.c_str());
        std::abort();
    }
    return 0;
}
