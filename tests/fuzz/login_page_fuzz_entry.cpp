/*
 * Has one answer judged by WebSessionStateOf with and without signed-in pages, then holds the
 * state against the status code read here separately.
 */
#include "login_page_fuzz_entry.h"

#include "web/web_session_check.h"

#include <cstdlib>

namespace xy::fuzz {

namespace {

const Text kLoginPage = "http://127.0.0.1:8080/cgi-bin/login?link_target=blank";
const std::vector<Text> kSignedInPages = {"http://127.0.0.1:8080/iframe.html",
                                          "http://127.0.0.1:8080/cgi-bin/login"};

} // namespace

LoginPageRun RunLoginPageInput(const std::uint8_t* data, std::size_t size) {
    LoginPageRun run;
    const Text answer(reinterpret_cast<const char*>(data), size);
    const WebSessionState state = WebSessionStateOf(answer, kLoginPage, kSignedInPages);
    // The same answer without a signed-in page to go to never counts as signed in.
    if (WebSessionStateOf(answer, kLoginPage, {}) == WebSessionState::SignedIn)
        return run.failed = "signed in without a signed-in page", run;
    // Without a line end the whole answer is read, and text that does not start with a number
    // gives 0. "302\nLocation: x" gives 302, a redirect.
    const int status = std::atoi(answer.substr(0, answer.find('\n')).c_str());
    const bool redirect = status >= 300 && status < 400;
    switch (state) {
    case WebSessionState::SignedIn:
        ++run.signedIn;
        if (!redirect)
            return run.failed = "signed in without a redirect", run;
        break;
    // A redirect may mean signed in or signed out, but a 2xx status only signed out.
    case WebSessionState::SignedOut:
        ++run.signedOut;
        if (!redirect && !(status >= 200 && status < 300))
            return run.failed = "signed out on a status that says nothing", run;
        break;
    // Left for the other statuses: 404 must end here, as must an empty answer, whose status reads
    // as 0.
    case WebSessionState::NoAnswer:
        ++run.noAnswer;
        if (redirect || (status >= 200 && status < 300))
            return run.failed = "no answer on an answer", run;
        break;
    }
    return run;
}

} // namespace xy::fuzz
