#pragma once

// The texts of the zone side's notices as the client looks for them, in GBK.

#include <QByteArray>
#include <QString>

namespace xy::sim {

// GBK bytes of a text (characters GBK cannot hold become "?").
QByteArray Gbk(const QString& text);
QString FromGbk(const QByteArray& gbk);

// The notices the client looks for, as GBK bytes.
QByteArray NoticeTooFrequent();   // 你的登录次数太过频繁
QByteArray NoticeRoomFull();      // 房间已满 (holds 已满)
QByteArray NoticeServerMissing(); // 服务器不存在
QByteArray NoticeOveruse();       // 过于频繁，小宠物们也会累的哦！
QByteArray NoticeRequestFailed(); // 0x1C + 请求失败！

} // namespace xy::sim
