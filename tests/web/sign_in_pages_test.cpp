/*
 * Checks how the sign-in addresses are built from the configured hosts and which addresses count
 * as signed in.
 */
#include "web/sign_in_pages.h"
#include "web/zone_login.h"

#include <gtest/gtest.h>

using namespace xy;

namespace {

TEST(SignInPages, AddressesFollowTheSettings) {
    const SignInPages pages = MakeSignInPages("login.test", "game.test:8080");
    EXPECT_EQ(pages.landingPage, "http://game.test:8080/iframe.html");
    EXPECT_EQ(pages.siteLoginPage, "http://game.test:8080/cgi-bin/login");
    EXPECT_EQ(ZoneLoginAddress("api.test"), "http://api.test/fcgi-bin/login2?platfrom_src=2");
    // The landing page is nested as a parameter, so the colon and slashes of its scheme are
    // escaped, while the port's colon and the later slashes stay plain.
    EXPECT_EQ(pages.loginPage,
              "http://login.test/cgi-bin/login?link_target=blank&appid=37000201&hide_title_bar=1"
              "&s_url=http%3A%2F%2Fgame.test:8080/iframe.html&f_url=loginerroralert&target=parent"
              "&qtarget=parent&qlogin_jumpname=jump&qlogin_param=u1%3Dhttp%3A%2F%2Fgame.test:8080/"
              "iframe.html&css=");
}

// The comparison is exact: an added query or a host in capitals is enough to fail, although a host
// name's case makes no difference in DNS.
TEST(SignInPages, OnlyTheWholeAddressCounts) {
    const SignInPages pages = MakeSignInPages("login.test", "game.test");
    EXPECT_TRUE(pages.IsSignedInAddress("http://game.test/iframe.html"));
    EXPECT_TRUE(pages.IsSignedInAddress("http://game.test/cgi-bin/login"));
    EXPECT_FALSE(pages.IsSignedInAddress("http://game.test/iframe.html?x=1"));
    EXPECT_FALSE(pages.IsSignedInAddress("http://GAME.test/iframe.html"));
    EXPECT_FALSE(pages.IsSignedInAddress(pages.loginPage));
}

} // namespace
