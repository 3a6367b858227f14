#pragma once

// The kept sign-in that a desktop sign-in of a simulated account leaves in a working folder
// (sign-in.cookies: the web side's two lasting cookies in the cookie file format, user only), so
// that clients, and many of them, start without any browser. The session is a real one of this
// run: valid until the simulator stops or its lifetime ends, as a sign-in with 记住我 is.

#include <QString>

namespace xy::sim {

namespace detail {
class State;
}

// Signs the account in and writes its file into folder (made 0700 when it does not exist).
// host is the web side's host as the client's config.ini names it (no port). False with the
// reason for an account the simulator does not serve or a file that cannot be written.
bool WriteSignInFile(detail::State& state, const QString& host, const QString& folder,
                     const QString& account, QString* why);

} // namespace xy::sim
