#pragma once

// Whether the browser session that the cookie jar holds still passes the operator's login page:
// a login page asked with a valid session sends the browser straight on to the game's landing
// page (a redirect), one without shows its form. This tells a game that is closed (the zone
// login answers without a key, yet the session is good) from a sign-in that has expired.

#include "util/text.h"

#include <vector>

namespace xy {

enum class WebSessionState {
    SignedIn,  // the login page redirects to one of the signed-in pages
    SignedOut, // it answers with a page of its own (the form)
    NoAnswer,  // no complete answer: the network, or the login host is down
};

// Asks the login page with the jar's cookies, without following the redirect. signedInPages: the
// addresses (landing page, site login page) whose redirect means the session is good.
WebSessionState CheckWebSession(const Text& loginPage, const std::vector<Text>& signedInPages,
                                int timeoutSeconds = 30);

// What the login page's answer says: its status line's code, a line end, then its header lines
// ("302\nLocation: …\r\n…"), as the server sent them.
WebSessionState WebSessionStateOf(const Text& answer, const Text& loginPage,
                                  const std::vector<Text>& signedInPages);

} // namespace xy
