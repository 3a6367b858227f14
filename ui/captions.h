#pragma once

// Captions that code compares: the start buttons carry the run state of their loops,
// the map button the state of the map window.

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
