/*
 * Stacks the avatar's pictures in the box, then slides the box to its place with an animation that
 * the box owns and that deletes itself when it stops.
 */
#include "avatar_slide.h"

#include "controls/cartoon_box.h"
#include "util/delay.h"

#include <QPropertyAnimation>

namespace xy::ui {

void ShowAvatar(CartoonBox* box, const std::array<QByteArray, 9>& layers) {
    if (box == nullptr)
        return;
    static constexpr int kDrawOrder[] = {9, 8, 1, 2, 3, 4, 5, 6, 7};
    // A layer that did not come (or is no picture) is left out.
    for (int layer : kDrawOrder)
        box->AddReadableLayer(layers[static_cast<std::size_t>(layer - 1)]);
    // Read before the box is moved, since it is the end of the slide: a box at (20, 30) runs from
    // (697, 30) back to (20, 30).
    const QPoint place = box->pos();
    auto* slide = new QPropertyAnimation(box, "pos", box);
    slide->setObjectName(QStringLiteral("avatarSlide"));
    slide->setDuration(ScaledMs(kAvatarSlideMs));
    slide->setStartValue(QPoint(kAvatarSlideStart, place.y()));
    slide->setEndValue(place);
    box->move(kAvatarSlideStart, place.y());
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace xy::ui
