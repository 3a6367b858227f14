#pragma once

// `xingye --push-test --workdir DIR`: sends test to every channel of the folder, one line per
// channel with its result. No display needed.

#include "push/push_delivery.h"
#include "push/push_settings.h"

#include <QString>
#include <QStringList>

namespace xy::push {

// The test message of a folder's channels (and of the button 测试).
PushMessage TestMessage(const QString& account, const QString& folder);

// The line printed for one channel: "[id] 服务：结果".
QString TestLine(const PushChannel& channel, const DeliveryResult& result);

// Sends and returns the lines; allDelivered tells whether every channel took it (false when
// there are none).
QStringList RunPushTest(const QString& folder, bool* allDelivered);

} // namespace xy::push
