/*
 * Offers the request's cookies text to the wait and turns an empty refusal into an ok answer.
 */
#include "sign_in_request.h"

#include "play/sign_in_wait.h"

namespace xy::play {

QJsonObject SignInAnswer(SignInWait& wait, const control::Request& request) {
    const QString refusal = wait.Offer(request.cookies.toUtf8());
    return refusal.isEmpty() ? control::OkAnswer() : control::ErrorAnswer(refusal);
}

} // namespace xy::play
