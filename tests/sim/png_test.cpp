// The resource server's pictures decode with libpng and differ from id to id.

#include "sim_test_support.h"

#include "sim/png_art.h"

#include <png.h>

using namespace xy::sim;
using namespace xy::sim::test;

namespace {

// Check ok before the other fields: if the second libpng step fails, rgba is already sized
// although width and height are still 0.
struct Decoded {
    bool ok = false;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    std::vector<std::uint8_t> rgba;
};

// Uses libpng's simplified API in two steps: the first reads the header, the second converts the
// pixels to RGBA whatever form the file stores them in.
Decoded Decode(const QByteArray& bytes) {
    Decoded result;
    png_image image{};
    // libpng checks this field and refuses the image if it is not set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.constData(),
                                          static_cast<std::size_t>(bytes.size()))) {
        return result;
    }
    // The format has to be chosen between the two steps because PNG_IMAGE_SIZE depends on it: an
    // 80 x 80 picture needs 80 * 80 * 4 = 25600 bytes.
    image.format = PNG_FORMAT_RGBA;
    result.rgba.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 lets libpng work out tightly packed rows, which the index arithmetic in
    // the tests relies on.
    if (!png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return result;
    }
    result.ok = true;
    result.width = image.width;
    result.height = image.height;
    return result;
}

TEST(Pictures, PetIconsDecodeAndDiffer) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    const HttpResult a = Get(sim.WebPort(), "/res/combat/icons/240-.png");
    const HttpResult b = Get(sim.WebPort(), "/res/combat/icons/001-.png");
    ASSERT_EQ(a.status, 200);
    EXPECT_EQ(a.Header("Content-Type"), "image/png");
    const Decoded da = Decode(a.body);
    const Decoded db = Decode(b.body);
    ASSERT_TRUE(da.ok);
    ASSERT_TRUE(db.ok);
    EXPECT_EQ(da.width, 80u);
    EXPECT_EQ(da.height, 80u);
    EXPECT_NE(da.rgba, db.rgba);
    EXPECT_GT(a.body.size(), 100); // the client's cache takes files of 100 bytes or more
    EXPECT_EQ(Get(sim.WebPort(), "/res/combat/icons/abc-.png").status, 404);
}

TEST(Pictures, AvatarLayersDecodeWithTransparencyAndDiffer) {
    Simulator sim;
    ASSERT_TRUE(sim.Start());
    std::vector<std::vector<std::uint8_t>> layers;
    for (int layer = 1; layer <= 9; ++layer) {
        const HttpResult answer =
            Get(sim.WebPort(), "/res/avatar/" + QByteArray::number(layer) + '/' +
                                   QByteArray::number(101 * layer) + "_big.png");
        ASSERT_EQ(answer.status, 200) << layer;
        const Decoded decoded = Decode(answer.body);
        ASSERT_TRUE(decoded.ok) << layer;
        EXPECT_EQ(decoded.width, 296u);
        EXPECT_EQ(decoded.height, 270u);
        bool transparent = false;
        bool opaque = false;
        // Alpha is the fourth byte of each pixel, so the walk starts at 3 and steps by 4.
        for (std::size_t i = 3; i < decoded.rgba.size(); i += 4) {
            transparent = transparent || decoded.rgba[i] == 0;
            opaque = opaque || decoded.rgba[i] == 255;
        }
        EXPECT_TRUE(opaque) << layer;
        EXPECT_EQ(transparent, layer != 9) << layer; // the background layer covers everything
        layers.push_back(decoded.rgba);
    }
    // Comparing each layer only with later ones covers every pair once, 36 for nine layers.
    for (std::size_t i = 0; i < layers.size(); ++i) {
        for (std::size_t j = i + 1; j < layers.size(); ++j) {
            EXPECT_NE(layers[i], layers[j]);
        }
    }
    // Layer 7 again, with id 908 instead of 707. It is compared with layers[6] because the list
    // counts from 0.
    const Decoded other = Decode(Get(sim.WebPort(), "/res/avatar/7/908_big.png").body);
    ASSERT_TRUE(other.ok);
    EXPECT_NE(other.rgba, layers[6]);
    EXPECT_EQ(Get(sim.WebPort(), "/res/avatar/0/1_big.png").status, 404);
}

TEST(Pictures, CanvasDrawsDigits) {
    Canvas canvas(20, 10, {255, 255, 255, 255});
    canvas.Digits(0, 0, "1", 2, {0, 0, 0, 255});
    const Decoded decoded = Decode(EncodePng(canvas));
    ASSERT_TRUE(decoded.ok);
    // The "1" glyph's top row is .X. : pixel (2,0) black, (0,0) white.
    EXPECT_EQ(decoded.rgba[(0 * 20 + 2) * 4], 0);
    // The index is (y * width + x) * 4, the red byte of the pixel.
    EXPECT_EQ(decoded.rgba[(0 * 20 + 0) * 4], 255);
}

} // namespace
