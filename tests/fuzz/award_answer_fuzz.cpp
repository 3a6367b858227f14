// libFuzzer target: any answer body of the award call through its reader and the credit totals.
// Built with XY_BUILD_FUZZ=ON and clang; scripts/fuzz.sh runs it.

#include "award_answer_fuzz_entry.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const std::string failed = xy::fuzz::RunAwardAnswerInput(data, size); !failed.empty()) {
        std::fprintf(stderr, "award answer: %s\n", failed.c_str());
        std::abort();
    }
    return 0;
}
