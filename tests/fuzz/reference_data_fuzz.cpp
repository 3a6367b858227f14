// libFuzzer target: any refdata.txt and exptable.txt in the working folder through the reference
// data and the readers of its experience table. Built with XY_BUILD_FUZZ=ON and clang;
// scripts/fuzz.sh runs it.

#include "reference_data_fuzz_entry.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto run = xy::fuzz::RunReferenceDataInput(data, size); !run.failed.empty()) {
        std::fprintf(stderr, "reference data: %s\n", run.failed.c_str());
        std::abort();
    }
    return 0;
}
