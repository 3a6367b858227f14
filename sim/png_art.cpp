/*
 * Draws pet icons and avatar layers into an RGBA canvas in memory and turns the result into PNG
 * bytes. Both picture functions derive their colours from the id through a hash, paint shapes from
 * back to front and hand the canvas to the encoder. The drawing operations all end in Canvas::Set,
 * which drops pixels outside the picture, so shapes may hang over an edge. Nothing random or
 * stored goes in, so the same arguments give the same picture.
 */
#include "sim/png_art.h"

#include <png.h>

#include <algorithm>
#include <cmath>

namespace xy::sim {

namespace {

// 3 × 5 block font for 0–9, one row per 3 bits (bit 2 = left column).
constexpr std::uint8_t kFont[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Spreads each input bit over the whole word, so that neighbouring ids get unrelated values. The
// shifts with xor and the odd multipliers are reversible modulo 2^32, so different inputs never
// meet in one result; 0 stays 0.
std::uint32_t Mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

Rgba Darker(Rgba c) {
    return {static_cast<std::uint8_t>(c.r / 2), static_cast<std::uint8_t>(c.g / 2),
            static_cast<std::uint8_t>(c.b / 2), c.a};
}

// libpng calls this repeatedly with pieces of the file; the io pointer is the byte array that
// EncodePng registered.
void WriteToArray(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<QByteArray*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
}

// With a null flush function libpng would fall back to its default, which treats the io pointer as
// a FILE.
void FlushNothing(png_structp) {}

} // namespace

// Sizes below 1 become 1, so there is at least one pixel. The buffer size is computed from the
// clamped members, which works because they are declared before m_pixels and so initialised first.
Canvas::Canvas(int width, int height, Rgba fill)
    : m_width(std::max(1, width)), m_height(std::max(1, height)),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height) * 4) {
    FillRect(0, 0, m_width, m_height, fill);
}

// Overwrites all four bytes and does not blend: a half-transparent colour replaces what was there,
// its alpha included.
void Canvas::Set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return;
    }
    // Rows lie one after another with four bytes per pixel: in an 80 pixel wide canvas, (3, 2)
    // starts at (2 * 80 + 3) * 4 = 652.
    auto* p = &m_pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                         static_cast<std::size_t>(x)) *
                        4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Canvas::FillRect(int x, int y, int w, int h, Rgba c) {
    // The loops are clipped to the canvas before they start, so a large rectangle costs no more
    // than the visible part. A width or height of zero or less draws nothing.
    for (int yy = std::max(0, y); yy < std::min(m_height, y + h); ++yy) {
        for (int xx = std::max(0, x); xx < std::min(m_width, x + w); ++xx) {
            Set(xx, yy, c);
        }
    }
}

void Canvas::FillCircle(int cx, int cy, int r, Rgba c) {
    FillEllipse(cx, cy, r, r, c);
}

void Canvas::FillEllipse(int cx, int cy, int rx, int ry, Rgba c) {
    // The radii are divisors below. The centre pixel comes on top of them, so a radius of 24 spans
    // 49 pixels.
    if (rx <= 0 || ry <= 0) {
        return;
    }
    for (int y = -ry; y <= ry; ++y) {
        for (int x = -rx; x <= rx; ++x) {
            const double dx = static_cast<double>(x) / rx;
            const double dy = static_cast<double>(y) / ry;
            if (dx * dx + dy * dy <= 1.0) {
                Set(cx + x, cy + y, c);
            }
        }
    }
}

void Canvas::Stripes(int x, int y, int w, int h, int period, Rgba a, Rgba b) {
    // Also keeps the division below away from zero.
    period = std::max(2, period);
    for (int yy = std::max(0, y); yy < std::min(m_height, y + h); ++yy) {
        for (int xx = std::max(0, x); xx < std::min(m_width, x + w); ++xx) {
            // Pixels with the same x + y share a band. With a period of 4, sums 0 to 3 take a, 4
            // to 7 take b, and so on. The clipping keeps the sum from going negative, and canvas
            // coordinates make the bands of adjoining areas line up.
            Set(xx, yy, ((xx + yy) / period) % 2 == 0 ? a : b);
        }
    }
}

void Canvas::Digits(int x, int y, const QByteArray& digits, int scale, Rgba colour) {
    for (char ch : digits) {
        if (ch >= '0' && ch <= '9') {
            for (int row = 0; row < 5; ++row) {
                for (int col = 0; col < 3; ++col) {
                    // 4 >> col tests bits 2, 1 and 0 from left to right. The top row of the digit
                    // 1 is 2, so only its middle cell is filled.
                    if (kFont[ch - '0'][row] & (4 >> col)) {
                        FillRect(x + col * scale, y + row * scale, scale, scale, colour);
                    }
                }
            }
        }
        // Three cells for the glyph and one for the gap. Other characters advance as well and
        // leave a blank place.
        x += 4 * scale;
    }
}

Rgba ColourOf(std::uint32_t id, int variant) {
    // The variant enters the hash, so one id yields several unrelated colours.
    const std::uint32_t h = Mix(id * 31u + static_cast<std::uint32_t>(variant));
    // Hue runs from 0 to just under 6, one unit per sixth of the colour circle. Saturation stays
    // within 0.55 to 0.94 and value within 0.70 to 0.99, so no colour comes out grey or nearly
    // black.
    const double hue = (h % 360) / 60.0;
    const double s = 0.55 + (h >> 9) % 40 / 100.0;
    const double v = 0.70 + (h >> 17) % 30 / 100.0;
    const double c = v * s;
    // The middle channel of the HSV conversion: it rises and falls within each pair of sixths. At
    // hue 1.5 it is c * 0.5, so red gets half of the full green.
    const double xcomp = c * (1 - std::fabs(std::fmod(hue, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(hue)) {
    case 0:
        r = c;
        g = xcomp;
        break;
    case 1:
        r = xcomp;
        g = c;
        break;
    case 2:
        g = c;
        b = xcomp;
        break;
    case 3:
        g = xcomp;
        b = c;
        break;
    case 4:
        r = xcomp;
        b = c;
        break;
    default:
        r = c;
        b = xcomp;
        break;
    }
    // Lifts all channels so that the largest equals v. With v = 0.9 and s = 0.6, c is 0.54 and m
    // is 0.36, and the largest channel becomes 229.
    const double m = v - c;
    auto byte = [](double value) {
        return static_cast<std::uint8_t>(std::clamp(value * 255.0, 0.0, 255.0));
    };
    return {byte(r + m), byte(g + m), byte(b + m), 255};
}

QByteArray EncodePng(const Canvas& canvas) {
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) {
        return {};
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // The row pointers lead straight into the canvas, which must therefore outlive the write; the
    // const_cast only meets libpng's parameter type.
    std::vector<png_bytep> rows(static_cast<std::size_t>(canvas.Height()));
    for (int y = 0; y < canvas.Height(); ++y) {
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(
            canvas.Pixels().data() +
            static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.Width()) * 4);
    }
    // libpng reports errors by jumping back to here, so each later failure ends in this branch,
    // and the bytes written so far are given up. The row table is built above so that a jump does
    // not pass over its construction.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // The output must be set before png_write_info, which already writes the first bytes.
    png_set_write_fn(png, &out, WriteToArray, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(canvas.Width()),
                 static_cast<png_uint_32>(canvas.Height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

QByteArray PetIconPng(const QByteArray& number) {
    // Text that is no number gives 0 here, so it gets the colours and ears of id 0.
    const std::uint32_t id = static_cast<std::uint32_t>(number.toUInt());
    const Rgba main = ColourOf(id, 0);
    const Rgba second = ColourOf(id, 1);
    Canvas canvas(80, 80, {250, 250, 245, 255});
    // The band width, 4 to 9 pixels, is one more trait that depends on the id.
    canvas.Stripes(0, 0, 80, 80, 4 + static_cast<int>(id % 6), {250, 250, 245, 255}, second);
    // A round creature: body, belly, two eyes; its ears depend on the id.
    const int earStyle = static_cast<int>(Mix(id) % 3);
    // Style 2 has no ears. Ears come before the body, which covers their lower ends.
    if (earStyle == 0) {
        canvas.FillCircle(24, 22, 9, Darker(main));
        canvas.FillCircle(56, 22, 9, Darker(main));
    } else if (earStyle == 1) {
        canvas.FillEllipse(26, 18, 5, 12, Darker(main));
        canvas.FillEllipse(54, 18, 5, 12, Darker(main));
    }
    canvas.FillCircle(40, 42, 24, main);
    canvas.FillEllipse(40, 52, 13, 9, {255, 255, 255, 255});
    canvas.FillCircle(31, 36, 4, {20, 20, 20, 255});
    canvas.FillCircle(49, 36, 4, {20, 20, 20, 255});
    // The number in the bottom strip.
    canvas.FillRect(0, 66, 80, 14, {255, 255, 255, 230});
    // Each digit takes 4 cells of 2 pixels, less the gap after the last one. Three digits are 22
    // pixels wide and start at x = 29, centred on 40.
    const int width = static_cast<int>(number.size()) * 8 - 2;
    canvas.Digits(40 - width / 2, 68, number, 2, {30, 30, 30, 255});
    return EncodePng(canvas);
}

QByteArray AvatarLayerPng(int layer, std::uint32_t id) {
    // The default fill is fully transparent, so the layers can be stacked.
    Canvas canvas(296, 270);
    const Rgba colour = ColourOf(id, layer);
    const Rgba dark = Darker(colour);
    switch (layer) {
    case 9: // background
        canvas.Stripes(0, 0, 296, 270, 18, colour, ColourOf(id, 99));
        break;
    case 8: // ground
        canvas.FillEllipse(148, 250, 120, 22, dark);
        break;
    case 1: // body
        canvas.FillEllipse(148, 200, 56, 52, colour);
        break;
    case 2: { // head, a skin tone chosen by the id
        // The tone lies between 170 and 239, so tone - 40 cannot fall below zero. The dark disc
        // drawn first shows as a rim 3 pixels wide.
        const auto tone = static_cast<std::uint8_t>(170 + Mix(id) % 70);
        canvas.FillCircle(148, 110, 50, dark);
        canvas.FillCircle(148, 110, 47, {255, tone, static_cast<std::uint8_t>(tone - 40), 255});
        break;
    }
    case 3: // hair
        canvas.FillEllipse(148, 70, 52, 22, colour);
        canvas.FillEllipse(108, 90, 12, 26, colour);
        canvas.FillEllipse(188, 90, 12, 26, colour);
        break;
    case 4: // eyes
        canvas.FillCircle(130, 108, 8, {255, 255, 255, 255});
        canvas.FillCircle(166, 108, 8, {255, 255, 255, 255});
        canvas.FillCircle(130, 108, 4, colour);
        canvas.FillCircle(166, 108, 4, colour);
        break;
    case 5: // mouth
        canvas.FillEllipse(148, 135, 14, 5, colour);
        break;
    case 6: // hat
        canvas.FillRect(104, 44, 88, 10, dark);
        canvas.FillRect(120, 14, 56, 32, colour);
        break;
    // Any layer number without a case of its own lands here too, so it still gives a valid
    // picture.
    default: // 7: a tag with the id
    {
        const QByteArray digits = QByteArray::number(id);
        // Each digit takes 16 pixels at scale 4: the id 1234 gets a tag 72 pixels wide.
        canvas.FillRect(8, 8, 8 + 16 * static_cast<int>(digits.size()), 26, {255, 255, 255, 220});
        canvas.Digits(12, 11, digits, 4, dark);
    } break;
    }
    return EncodePng(canvas);
}

} // namespace xy::sim
