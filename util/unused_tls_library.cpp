#include "util/unused_tls_library.h"

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace xy {

void ReleaseUnusedGnutls() {
#if defined(__linux__)
    // Looked up rather than linked: the client does not need the library, and it may be absent.
    using Deinit = void (*)();
    if (auto* deinit = reinterpret_cast<Deinit>(dlsym(RTLD_DEFAULT, "gnutls_global_deinit")))
        deinit();
#endif
}

} // namespace xy
