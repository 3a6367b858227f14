#include "avatar_slide.h"

#include "controls/cartoon_box.h"
#include "util/delay.h"

#include <QImage>
#include <QPropertyAnimation>

namespace xy::ui {

void ShowAvatar(CartoonBox* box, const std::array<QByteArray, 9>& layers) {
    if (box == nullptr)
        return;
    static constexpr int kDrawOrder[] = {9, 8, 1, 2, 3, 4, 5, 6, 7};
    for (int layer : kDrawOrder) {
        const QImage picture = QImage::fromData(layers[static_cast<std::size_t>(layer - 1)]);
        if (!picture.isNull())
            box->AddLayer(picture);
    }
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
