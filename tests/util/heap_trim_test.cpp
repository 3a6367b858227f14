// The heap's free blocks go back to the system: what a burst of short-lived blocks left resident
// below a block that lives on leaves the process's resident memory.

#include "util/heap_trim.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>

namespace {

// Resident bytes of this process, from /proc/self/statm; -1 where there is none.
long long ResidentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr)
        return -1;
    long long size = 0;
    long long resident = -1;
    if (std::fscanf(statm, "%lld %lld", &size, &resident) != 2)
        resident = -1;
    std::fclose(statm);
    return resident < 0 ? -1 : resident * sysconf(_SC_PAGESIZE);
}

TEST(HeapTrim, FreedBlocksBelowALivingOneLeaveTheResidentMemory) {
#if !defined(__GLIBC__)
    GTEST_SKIP() << "only the GNU C library keeps freed blocks this way";
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers bring allocators of their own";
#endif
    if (ResidentBytes() < 0)
        GTEST_SKIP() << "no /proc/self/statm";

    // 8 MiB in blocks the size of a line of text; one in 32 lives on.
    constexpr std::size_t kBlock = 400;
    constexpr std::size_t kCount = 8 * 1024 * 1024 / kBlock;
    std::vector<std::unique_ptr<char[]>> burst(kCount);
    for (auto& block : burst) {
        block.reset(new char[kBlock]);
        std::memset(block.get(), 1, kBlock);
    }
    for (std::size_t i = 0; i < kCount; ++i) {
        if (i % 32 != 31)
            burst[i].reset();
    }

    const long long before = ResidentBytes();
    xy::ReturnFreedHeapMemory();
    const long long after = ResidentBytes();
    EXPECT_GT(before - after, 4LL * 1024 * 1024) << "before " << before << ", after " << after;
}

} // namespace
