#pragma once

// Everything a test needs to play either side of the zone protocol with the simulator's own code:
// the frame codec, the notice texts and the message builders. Also usable by client tests that
// need a ready-made server packet.

#include "sim/frame_codec.h"
#include "sim/messages.h"
#include "sim/notice_texts.h"
