#pragma once

// The extra request headers as the HTTP routine completes them before sending.

#include "util/text.h"

#include <vector>

namespace xy {

// Appends what the caller's header text lacks, each test a case-insensitive search for the
// header's name: "Accept: " (the long list of the browsers of the time), "Referer: " (the
// request's own url) and "Accept-Language: " (zh-cn). A caller's text without a final line end
// gets one first, so that its last header and the first added one stay two headers.
Text CompleteRequestHeaders(Text headers, const Text& url);

// For a POST with a body: "Content-Type: application/x-www-form-urlencoded" when the header text
// has no "Content-Type: ", and the body's length in "Content-Length: ". A caller's own
// Content-Length is dropped first, so that the request never announces two different lengths.
Text AddPostHeaders(Text headers, const Bytes& body);

// The header text cut into its lines, line ends removed, empty lines left out.
std::vector<Text> SplitHeaderLines(const Text& headers);

// Whether the header text names the header (e.g. "Content-Type: "), in any case.
bool HasHeader(const Text& headers, std::string_view nameWithColonAndSpace);

} // namespace xy
