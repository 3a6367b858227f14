// libFuzzer target: arbitrary chunks from the zone server through the inbound dispatcher and its
// handlers. Built with XY_BUILD_FUZZ=ON and clang; scripts/fuzz.sh runs it.

#include "dispatcher_fuzz_entry.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Handlers expect the application object that the client always has.
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    (void)xy::fuzz::RunDispatcherInput(data, size);
    return 0;
}
