// libFuzzer target: any the login page's answer to the session check through its reader and back.
// Built with XY_BUILD_FUZZ=ON and clang; scripts/fuzz.sh runs it.

#include "login_page_fuzz_entry.h"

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
    if (const auto run = xy::fuzz::RunLoginPageInput(data, size); !run.failed.empty()) {
        std::fprintf(stderr, "login_page: %s\n", run.failed.c_str());
        std::abort();
    }
    return 0;
}
