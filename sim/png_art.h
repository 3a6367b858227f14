#pragma once

// The resource server's pictures, drawn by the simulator itself and encoded with libpng: pet icons
// and avatar layers, simple shapes and stripes in colours derived from the id, with the id written
// in a small block font, so that a person can tell them apart.

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace xy::sim {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// An RGBA picture in memory with a few drawing operations.
class Canvas {
public:
    Canvas(int width, int height, Rgba fill = {0, 0, 0, 0});
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<std::uint8_t>& Pixels() const { return m_pixels; }

    void Set(int x, int y, Rgba colour);
    void FillRect(int x, int y, int w, int h, Rgba colour);
    void FillCircle(int cx, int cy, int r, Rgba colour);
    void FillEllipse(int cx, int cy, int rx, int ry, Rgba colour);
    void Stripes(int x, int y, int w, int h, int period, Rgba a, Rgba b); // diagonal
    // Decimal digits in a 3 × 5 block font, each cell scale × scale pixels.
    void Digits(int x, int y, const QByteArray& digits, int scale, Rgba colour);

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
};

// A colour spread over the hues by the id.
Rgba ColourOf(std::uint32_t id, int variant = 0);

// The PNG file of a canvas (8-bit RGBA); empty on failure.
QByteArray EncodePng(const Canvas& canvas);

// "/res/combat/icons/<number>-.png": an 80 × 80 pet icon showing the number.
QByteArray PetIconPng(const QByteArray& number);
// "/res/avatar/<layer>/<id>_big.png": one 296 × 270 avatar layer, transparent around its part.
QByteArray AvatarLayerPng(int layer, std::uint32_t id);

} // namespace xy::sim
