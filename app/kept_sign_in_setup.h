#pragma once

// The kept sign-in of a run and the wait for one, as every client makes them: the game's hosts
// from config.ini, 记住登录 as the options say it, and kept up with the options when they are
// saved. The caller joins the wait's signedIn to what it does after a sign-in.

#include "app/service_settings.h"
#include "web/sign_in_pages.h"

#include <memory>

namespace xy {
class StatusLog;
struct RunContext;
} // namespace xy

namespace xy::play {
class KeptSignInController;
class SignInWait;
class UnattendedPlayController;
} // namespace xy::play

namespace xy::app {

struct KeptSignInParts {
    std::unique_ptr<play::KeptSignInController> kept;
    std::unique_ptr<play::SignInWait> wait; // uses kept: goes first
};

// Everything given must outlive the parts.
KeptSignInParts MakeKeptSignIn(const QString& folder, const ServiceSettings& services,
                               const SignInPages& pages, RunContext& ctx, StatusLog& log,
                               play::UnattendedPlayController& unattended);

} // namespace xy::app
