#pragma once

// The player's avatar: nine layered pictures on the resource server.

#include "util/text.h"

#include <array>

namespace xy {

// <resourceBase>/res/avatar/<layer>/<pictureId>_big.png, layer 1 to 9.
Text AvatarLayerUrl(const Text& resourceBase, int layer, const Text& pictureId);

// One plain download per layer, layer 1 first; a failed layer is empty bytes. Blocks: call it on
// a worker.
std::array<Bytes, 9> DownloadAvatarLayers(const Text& resourceBase,
                                          const std::array<Text, 9>& pictureIds);

} // namespace xy
