#pragma once

// The three pieces of an address that the HTTP routine connects with. Only "http://" is
// recognised as a scheme: any other address is read as if its host started at the first
// character, so "https://x/y" has the host "https:".

#include "util/text.h"

namespace xy {

// The host, lower-case (ASCII letters only); without keepPort the ":" and port are cut off.
Text UrlHost(const Text& url, bool keepPort);

// The path and query: everything from the first "/" at or after the host; "/" when there is none.
Text UrlPath(const Text& url);

// The number after the first ":" of the host (its leading decimal digits, 0 when there are none);
// 80 when the host has no ":". Values too large for a port come back as 65536.
int UrlPort(const Text& url);

} // namespace xy
