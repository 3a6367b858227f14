#pragma once

// libcurl plumbing shared by the HTTP routine, the plain download, the cookie store and the push
// messages' transfers (push/): one process-wide initialisation and the handles' owners. Only
// code that speaks libcurl itself includes it.

#include <curl/curl.h>

#include <memory>

namespace xy::detail {

// curl_global_init, exactly once per process, before the first handle is made.
void EnsureCurlReady();

struct EasyHandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyHandleDeleter>;

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// A fresh easy handle with the process-wide cookie jar attached and curl's signal use off (the
// handles run on worker threads); empty when curl cannot make one.
EasyHandle NewEasyHandle();

} // namespace xy::detail
