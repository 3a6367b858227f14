#pragma once

// The web zone login: the game's web API answers the signed-in browser session (its cookies
// travel with the request) with the account number and the login key, from which the session
// prefix and the award query tail follow. The values are secrets: never log or print them.

#include "net/session_values.h"
#include "util/text.h"

namespace xy {

// "http://" + webApiHost + "/fcgi-bin/login2?platfrom_src=2"
Text ZoneLoginAddress(const Text& webApiHost);

// The four values from the answer text: the key between "&angel_key=" and "&skey=" (as
// upper-case hex of its bytes), the account between "&angel_uin=" and "&angel_key=", the prefix
// from the account, and the award query tail "&angel_uin=" + the text up to "&skey=". A missing
// marker gives an empty value; an account that is no decimal number below 2^32 gives the prefix
// "00000000".
LoginValues ParseZoneLoginAnswer(const Text& answer);

// Calls the zone login address with the HTTP routine and reads its answer (up to its first zero
// byte). An empty loginKey means the login failed; what to do then is the caller's business.
// answered, when given, tells whether the web API answered at all (no answer: the network).
LoginValues FetchZoneLogin(const Text& webApiHost, int timeoutSeconds = 0,
                           bool* answered = nullptr);

} // namespace xy
