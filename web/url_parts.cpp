/*
 * Cuts host, path and port out of an address by plain text search. UrlPath and UrlPort both build
 * on UrlHost, so a change to where the host starts or ends moves their results too.
 */
#include "url_parts.h"

namespace xy {

Text UrlHost(const Text& url, bool keepPort) {
    constexpr std::string_view kScheme = "http://";
    const int schemeAt = FindText(url, kScheme, 1, true);
    const std::size_t start =
        schemeAt > 0 ? static_cast<std::size_t>(schemeAt) - 1 + kScheme.size() : 0;
    // Bytes of "/" and ":" never occur inside a two-byte GBK character, so a byte search is safe.
    const std::size_t slash = url.find('/', start);
    Text host = url.substr(start, slash == Text::npos ? Text::npos : slash - start);
    if (!keepPort) {
        const std::size_t colon = host.find(':');
        if (colon != Text::npos)
            host.erase(colon);
    }
    for (std::size_t i = 0; i < host.size(); ++i) {
        const auto c = static_cast<unsigned char>(host[i]);
        // The second byte can lie in the range of 'A' to 'Z', and lower-casing it would change the
        // character.
        if (c >= 0x80)
            ++i; // leave both bytes of a GBK character alone
        else if (c >= 'A' && c <= 'Z')
            host[i] = static_cast<char>(c - 'A' + 'a');
    }
    return host;
}

Text UrlPath(const Text& url) {
    // UrlHost returns the host lower-cased, so the search ignores case.
    const int hostAt = FindText(url, UrlHost(url, false), 1, false);
    if (hostAt == 0)
        return "/";
    const std::size_t slash = url.find('/', static_cast<std::size_t>(hostAt) - 1);
    return slash == Text::npos ? Text("/") : url.substr(slash);
}

int UrlPort(const Text& url) {
    const Text host = UrlHost(url, true);
    const std::size_t colon = host.find(':');
    if (colon == Text::npos)
        return 80;
    constexpr int kTooLarge = 65536;
    int port = 0;
    for (std::size_t i = colon + 1; i < host.size() && host[i] >= '0' && host[i] <= '9'; ++i) {
        port = port * 10 + (host[i] - '0');
        // Stopping here keeps a long run of digits from overflowing port: 99999 returns 65536.
        if (port >= kTooLarge)
            return kTooLarge;
    }
    return port;
}

} // namespace xy
