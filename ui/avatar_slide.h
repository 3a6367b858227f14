#pragma once

// The player's avatar on the main window: its layers drawn at one origin in the cartoon box,
// which then slides in from the right to its place.

#include <QByteArray>

#include <array>

namespace xy::ui {

class CartoonBox;

// The left edge the avatar slides in from: the width of the sign-in window.
inline constexpr int kAvatarSlideStart = 697;
// The slide's length on the game's clock.
inline constexpr int kAvatarSlideMs = 500;

// Adds the layers (layer 1 first in the array) in the order 9, 8, 1 … 7, all at (0, 0); a layer
// without a picture is left out. Then moves the box to kAvatarSlideStart and animates it back to
// where it stood, on the window thread's timer.
void ShowAvatar(CartoonBox* box, const std::array<QByteArray, 9>& layers);

} // namespace xy::ui
