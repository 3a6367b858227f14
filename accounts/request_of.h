#pragma once

// A request to a client as the accounts window sends it: the wild loop is started with the
// client's own first monster and skill.

#include "control/control_protocol.h"

namespace xy::accounts {

inline control::Request RequestOf(control::RequestKind kind) {
    control::Request request;
    request.kind = kind;
    return request;
}

} // namespace xy::accounts
