// libFuzzer target: any request to the fleet's server through its gate, its login form and its
// account route. Built with XY_BUILD_FUZZ=ON and clang; scripts/fuzz.sh runs it.

#include "fleet_request_fuzz_entry.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto run = xy::fuzz::RunFleetRequestInput(data, size); !run.failed.empty()) {
        std::fprintf(stderr, "fleet_request: %s\n", run.failed.c_str());
        std::abort();
    }
    return 0;
}
