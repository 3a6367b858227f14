#include "curl_setup.h"

#include <array>
#include <mutex>

namespace xy::detail {

namespace {

// The one cookie jar of the process. It is never destroyed: a worker that outlives its caller
// may still be using it while the process exits.
struct CookieShare {
    CURLSH* share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
};

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<CookieShare*>(user)->locks.at(static_cast<std::size_t>(data)).lock();
}

void UnlockShare(CURL*, curl_lock_data data, void* user) {
    static_cast<CookieShare*>(user)->locks.at(static_cast<std::size_t>(data)).unlock();
}

CookieShare& TheCookieShare() {
    static CookieShare* const instance = [] {
        EnsureCurlReady();
        auto* shared = new CookieShare;
        shared->share = curl_share_init();
        if (shared->share != nullptr) {
            curl_share_setopt(shared->share, CURLSHOPT_USERDATA, shared);
            curl_share_setopt(shared->share, CURLSHOPT_LOCKFUNC, &LockShare);
            curl_share_setopt(shared->share, CURLSHOPT_UNLOCKFUNC, &UnlockShare);
            curl_share_setopt(shared->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        }
        return shared;
    }();
    return *instance;
}

} // namespace

void EnsureCurlReady() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

EasyHandle NewEasyHandle() {
    EnsureCurlReady();
    CookieShare& cookies = TheCookieShare();
    EasyHandle handle(curl_easy_init());
    if (!handle)
        return handle;
    curl_easy_setopt(handle.get(), CURLOPT_NOSIGNAL, 1L);
    if (cookies.share != nullptr)
        curl_easy_setopt(handle.get(), CURLOPT_SHARE, cookies.share);
    // An empty file name switches the cookie engine on without reading any file; no cookie jar
    // file is ever set, so cookies stay in memory.
    curl_easy_setopt(handle.get(), CURLOPT_COOKIEFILE, "");
    return handle;
}

} // namespace xy::detail
