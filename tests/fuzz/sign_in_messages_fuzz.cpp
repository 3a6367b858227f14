// libFuzzer target: any byte stream between the client and its sign-in helper through the line
// reader, both readers and both writers. Built with XY_BUILD_FUZZ=ON and clang; scripts/fuzz.sh
// runs it.

#include "sign_in_messages_fuzz_entry.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Cookies and addresses expect the application object that both programs always have.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto run = xy::fuzz::RunSignInMessagesInput(data, size); !run.failed.empty()) {
        std::fprintf(stderr, "sign-in messages: %s\n", run.failed.c_str());
        std::abort();
    }
    return 0;
}
