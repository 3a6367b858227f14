// GnuTLS, loaded but never used, gives back the heap its own set-up took when it was loaded; a
// library that wants it afterwards can still set it up.

#include "util/unused_tls_library.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <malloc.h>

namespace {

TEST(UnusedTlsLibrary, GnutlsGivesBackWhatItsSetUpTook) {
    // As in the client: loaded with the other libraries, set up by itself on loading.
    void* gnutls = dlopen("libgnutls.so.30", RTLD_NOW | RTLD_GLOBAL);
    if (gnutls == nullptr)
        GTEST_SKIP() << "GnuTLS is not installed";
    const std::size_t before = mallinfo2().uordblks;
    xy::ReleaseUnusedGnutls();
    const std::size_t after = mallinfo2().uordblks;
    // The figures are glibc's heap; a sanitizer's allocator stands in for it and keeps none, and
    // there only the set-up again below is checked.
    if (before != 0) {
        ASSERT_LT(after, before);
        // Its algorithm lists and certificate syntax trees: tens of kilobytes.
        EXPECT_GT(before - after, 32u * 1024u);
    }

    using Init = int (*)();
    using Deinit = void (*)();
    auto* init = reinterpret_cast<Init>(dlsym(gnutls, "gnutls_global_init"));
    auto* deinit = reinterpret_cast<Deinit>(dlsym(gnutls, "gnutls_global_deinit"));
    ASSERT_NE(init, nullptr);
    ASSERT_NE(deinit, nullptr);
    EXPECT_EQ(init(), 0);
    deinit();
}

TEST(UnusedTlsLibrary, CalledAgainItDoesNoHarm) {
    // GnuTLS is no longer set up (or not loaded at all): nothing to undo.
    xy::ReleaseUnusedGnutls();
    xy::ReleaseUnusedGnutls();
    SUCCEED();
}

} // namespace
