#pragma once

// The captions of the start buttons (written from their loops' run state) and of the map button
// (written from whether the map is shown).

#include <QString>

namespace xy::ui::captions {

// Credit window 按钮4; fast levelling window 按钮1 after its first start (three spaces).
inline QString Start3() {
    return QStringLiteral(u"开   始");
}
inline QString Stop3() {
    return QStringLiteral(u"停   止");
}
// Wild battle window 按钮1; fast levelling window 按钮1 as designed (four spaces).
inline QString Start4() {
    return QStringLiteral(u"开    始");
}
inline QString Stop4() {
    return QStringLiteral(u"停    止");
}

// Main window 按钮1.
inline QString OpenMap() {
    return QStringLiteral(u"打开地图");
}
inline QString CloseMap() {
    return QStringLiteral(u"关闭地图");
}

} // namespace xy::ui::captions
