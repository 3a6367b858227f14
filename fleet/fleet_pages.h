#pragma once

// The login form a browser without the token sees (nothing of the accounts in it); the page
// itself is in fleet/page/.

#include <QByteArray>

namespace xy::fleet {

QByteArray LoginPage();

} // namespace xy::fleet
