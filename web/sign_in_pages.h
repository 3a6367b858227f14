#pragma once

// The addresses of the operator's login page and of the two game pages whose arrival means that
// the player has signed in. Hosts come from the settings.

#include <QString>

namespace xy {

struct SignInPages {
    QString loginPage;
    QString landingPage;   // "http://" + game site + "/iframe.html"
    QString siteLoginPage; // "http://" + game site + "/cgi-bin/login"

    // True only for an exact, whole-address match of one of the two game pages.
    bool IsSignedInAddress(const QString& address) const;
};

SignInPages MakeSignInPages(const QString& loginHost, const QString& gameSite);

} // namespace xy
