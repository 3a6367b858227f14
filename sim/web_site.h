#pragma once

// The simulator's web side, by address: the operator's login page and sign-in, the game site's
// landing and site login pages, the web API (login2 and the mini-game award), the resource server's
// pictures and the maker's update files, plus a few addresses for tests of the client's HTTP
// routine.

#include "sim/sim_types.h"

namespace xy::sim::detail {

class State;

inline constexpr char kSessionCookie[] = "xy_skey";

class WebSite {
public:
    WebSite(State& state, std::function<QString()> webBase);

    WebAnswer Handle(const WebRequest& request);

    // The body of the last login2 answer is a secret; the event log gets this instead.
    static QString Describe(const WebRequest& request, const WebAnswer& answer);

private:
    WebAnswer LoginPage(const WebRequest& request);
    WebAnswer SignIn(const WebRequest& request);
    WebAnswer ZoneLogin(const WebRequest& request);
    WebAnswer Award(const WebRequest& request);
    WebAnswer Resource(const WebRequest& request);
    WebAnswer TestAddress(const WebRequest& request);

    State& m_state;
    std::function<QString()> m_webBase;
};

WebAnswer HtmlAnswer(const QString& html, int status = 200);
WebAnswer NotFound();

} // namespace xy::sim::detail
