#pragma once

// The fleet's pages: the login form a browser without the token sees (nothing of the accounts
// in it), and the page for now (the full page follows; until then it points to the API).

#include <QByteArray>

namespace xy::fleet {

QByteArray LoginPage();
QByteArray FleetPage();

} // namespace xy::fleet
