/*
 * Builds the login address and the two game addresses, landing page first because the login
 * address embeds it, and compares a browser address with the game pages.
 */
#include "sign_in_pages.h"

namespace xy {

bool SignInPages::IsSignedInAddress(const QString& address) const {
    return address == landingPage || address == siteLoginPage;
}

SignInPages MakeSignInPages(const QString& loginHost, const QString& gameSite) {
    SignInPages pages;
    pages.landingPage = QStringLiteral("http://") + gameSite + QStringLiteral("/iframe.html");
    pages.siteLoginPage = QStringLiteral("http://") + gameSite + QStringLiteral("/cgi-bin/login");
    // The login page carries the landing page twice, with only its "://" encoded.
    QString encodedLanding = pages.landingPage;
    encodedLanding.replace(QStringLiteral("://"), QStringLiteral("%3A%2F%2F"));
    // One copy is the value of s_url, the other sits inside qlogin_param behind u1%3D.
    pages.loginPage =
        QStringLiteral("http://") + loginHost +
        QStringLiteral("/cgi-bin/login?link_target=blank&appid=37000201&hide_title_bar=1&s_url=") +
        encodedLanding +
        QStringLiteral("&f_url=loginerroralert&target=parent&qtarget=parent&qlogin_jumpname=jump&"
                       "qlogin_param=u1%3D") +
        encodedLanding + QStringLiteral("&css=");
    return pages;
}

} // namespace xy
