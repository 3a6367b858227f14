#pragma once

// The plain download: the whole body of one address, for the update file, the award calls and
// the avatar layers. It shares the cookie jar and the waiting of the HTTP routine.

#include "util/text.h"

namespace xy {

// A GET of url (http or https, redirects followed) returning the whole body, or empty bytes on
// any failure: no connection, no complete answer within the time-out (0 or less: 90 seconds), or
// an HTTP error status (400 and above), whose error page is no download of the resource.
Bytes PlainDownload(const Text& url, int timeoutSeconds = 0);

} // namespace xy
