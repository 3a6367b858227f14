/*
 * Completes the caller's header text for a request and cuts it into lines. CompleteRequestHeaders
 * fills in missing headers, and AddPostHeaders settles type and length for a body. Both work on
 * text whose finished lines end with a newline, so that more can be appended.
 */
#include "request_headers.h"

namespace xy {

namespace {

constexpr std::string_view kAcceptTypes =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";

void EndLastLine(Text& headers) {
    if (!headers.empty() && headers.back() != '\n')
        headers += "\r\n";
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    // FindText counts from 1 and sees only the first prefix.size() characters, so a match can only
    // be at 1.
    return text.size() >= prefix.size() &&
           FindText(text.substr(0, prefix.size()), prefix, 1, false) == 1;
}

} // namespace

bool HasHeader(const Text& headers, std::string_view nameWithColonAndSpace) {
    return FindText(headers, nameWithColonAndSpace, 1, false) != 0;
}

Text CompleteRequestHeaders(Text headers, const Text& url) {
    EndLastLine(headers);
    if (!HasHeader(headers, "Accept: "))
        headers += kAcceptTypes;
    if (!HasHeader(headers, "Referer: "))
        headers += ConcatTexts("Referer: ", url, "\r\n");
    if (!HasHeader(headers, "Accept-Language: "))
        headers += "Accept-Language: zh-cn\r\n";
    return headers;
}

Text AddPostHeaders(Text headers, const Bytes& body) {
    if (body.empty())
        return headers;
    Text kept;
    // Going through SplitHeaderLines also gives a line ended by a bare LF its CR LF and leaves
    // blank lines out.
    for (const Text& line : SplitHeaderLines(headers)) {
        // No space after the colon, so "Content-Length:5" is dropped too.
        if (!StartsWithNoCase(line, "Content-Length:"))
            kept += ConcatTexts(line, "\r\n");
    }
    if (!HasHeader(kept, "Content-Type: "))
        kept += "Content-Type: application/x-www-form-urlencoded\r\n";
    kept += ConcatTexts("Content-Length: ", std::to_string(body.size()), "\r\n");
    return kept;
}

std::vector<Text> SplitHeaderLines(const Text& headers) {
    std::vector<Text> lines;
    std::size_t start = 0;
    while (start < headers.size()) {
        std::size_t end = headers.find('\n', start);
        if (end == Text::npos)
            end = headers.size();
        std::size_t stop = end;
        while (stop > start && (headers[stop - 1] == '\r'))
            --stop;
        if (stop > start)
            lines.push_back(headers.substr(start, stop - start));
        // After a last line without a newline this is size + 1, which ends the loop.
        start = end + 1;
    }
    return lines;
}

} // namespace xy
