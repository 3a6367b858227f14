#pragma once

// The channel's sign-in request: a kept sign-in file handed to a client that waits for one
// (xingye-ctl sign-in DIR --cookies FILE). Answered ok once it is taken, else with the refusal in
// words; the file's text is never logged.

#include "control/control_protocol.h"

#include <QJsonObject>

namespace xy::play {

class SignInWait;

QJsonObject SignInAnswer(SignInWait& wait, const control::Request& request);

} // namespace xy::play
