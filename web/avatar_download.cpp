/*
 * Builds each layer's picture address and downloads the layers one after another, so the total
 * wait is the sum of them all.
 */
#include "avatar_download.h"

#include "plain_download.h"

#include <string>

namespace xy {

Text AvatarLayerUrl(const Text& resourceBase, int layer, const Text& pictureId) {
    return ConcatTexts(resourceBase, "/res/avatar/", std::to_string(layer), "/", pictureId,
                       "_big.png");
}

std::array<Bytes, 9> DownloadAvatarLayers(const Text& resourceBase,
                                          const std::array<Text, 9>& pictureIds) {
    std::array<Bytes, 9> layers;
    // Index 0 is layer 1: pictureIds[0] is requested under /res/avatar/1/ and its bytes land in
    // layers[0].
    for (std::size_t k = 0; k < layers.size(); ++k)
        layers[k] =
            PlainDownload(AvatarLayerUrl(resourceBase, static_cast<int>(k) + 1, pictureIds[k]));
    return layers;
}

} // namespace xy
