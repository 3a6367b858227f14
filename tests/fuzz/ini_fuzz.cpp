// libFuzzer target: any config.ini or options.ini through the two INI readers, and the options
// file through its round trip. Built with XY_BUILD_FUZZ=ON and clang; scripts/fuzz.sh runs it.

#include "ini_fuzz_entry.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto run = xy::fuzz::RunIniInput(data, size); !run.failed.empty()) {
        std::fprintf(stderr, "ini: %s\n", run.failed.c_str());
        std::abort();
    }
    return 0;
}
