/*
 * Makes the sign-in controller, then the wait that works on it, and ties the controller's remember
 * choice to the unattended options, read once now and again at each optionsApplied.
 */
#include "kept_sign_in_setup.h"

#include "game/run_context.h"
#include "play/kept_sign_in_controller.h"
#include "play/sign_in_wait.h"
#include "play/unattended_play_controller.h"

namespace xy::app {

KeptSignInParts MakeKeptSignIn(const QString& folder, const ServiceSettings& services,
                               const SignInPages& pages, RunContext& ctx, StatusLog& log,
                               play::UnattendedPlayController& unattended) {
    KeptSignInParts parts;
    parts.kept = std::make_unique<play::KeptSignInController>(
        play::KeptSignInController::Settings{
            folder,
            {services.loginHost, services.gameSite, services.webApiHost},
            services.webApiHost.toStdString(),
            pages},
        ctx.packetLog, log);
    // The plain pointer stays valid after the return: moving parts hands over ownership but leaves
    // the controller at its address.
    play::KeptSignInController* kept = parts.kept.get();
    kept->SetRemember(unattended.Options().rememberSignIn);
    // With kept as the context object, the connection ends when the controller is destroyed.
    QObject::connect(
        &unattended, &play::UnattendedPlayController::optionsApplied, kept,
        [kept, &unattended] { kept->OptionsApplied(unattended.Options().rememberSignIn); });
    parts.wait = std::make_unique<play::SignInWait>(*kept, folder, log, ctx.news);
    return parts;
}

} // namespace xy::app
