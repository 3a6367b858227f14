#include "zone_login.h"

#include "http_request.h"
#include "net/packet_codec.h"

namespace xy {

namespace {

constexpr int kPrefixWidth = 8;

} // namespace

Text ZoneLoginAddress(const Text& webApiHost) {
    return ConcatTexts("http://", webApiHost, "/fcgi-bin/login2?platfrom_src=2");
}

LoginValues ParseZoneLoginAnswer(const Text& answer) {
    LoginValues values;
    values.loginKey = BytesToHex(TextBetween(answer, "&angel_key=", "&skey="));
    values.awardQueryTail =
        ConcatTexts("&angel_uin=", TextBetween(answer, "&angel_uin=", "&skey="));
    values.accountNumber = TextBetween(answer, "&angel_uin=", "&angel_key=");
    Text hex = ConvertRadix(values.accountNumber, 10, 16);
    // The prefix is a 32-bit field of every packet: a longer number would shift every field
    // after it, so it counts as no account number at all.
    if (hex.size() > kPrefixWidth)
        hex.clear();
    values.sessionPrefix = PadWithZeros(hex, kPrefixWidth);
    return values;
}

LoginValues FetchZoneLogin(const Text& webApiHost, int timeoutSeconds, bool* answered) {
    Text responseHeaders;
    const Bytes body = HttpRequest(ZoneLoginAddress(webApiHost), {}, {}, {}, {}, {}, {},
                                   timeoutSeconds, &responseHeaders);
    if (answered != nullptr)
        *answered = !responseHeaders.empty();
    return ParseZoneLoginAnswer(TextFromBytes(body));
}

} // namespace xy
