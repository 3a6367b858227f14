#pragma once

// What the push tests share: a channel of a service pointed at the local receiver, a message,
// and a clock that starts at a chosen moment and runs at the test's time scale.

#include "push/push_channel.h"
#include "push/push_message.h"
#include "tests/support/loopback_http_server.h"
#include "util/delay.h"

#include <QDateTime>

#include <atomic>
#include <chrono>
#include <memory>

namespace xy::test {

inline push::PushChannel ChannelAt(const LoopbackHttpServer& receiver, push::ServiceKind kind,
                                   const QString& path = {}) {
    push::PushChannel channel;
    channel.id = QString::fromLatin1(push::PresetOf(kind).id);
    channel.kind = kind;
    channel.address = receiver.Base() + path;
    return channel;
}

inline push::PushMessage SampleMessage(const QString& event = QStringLiteral("loop-stopped"),
                                       const QString& reason = QStringLiteral("over-use")) {
    push::PushMessage message;
    message.event = event;
    message.reason = reason;
    message.account = QStringLiteral("小星（123456）");
    message.folder = QStringLiteral("/home/player/MoLan");
    message.time = QDateTime(QDate(2027, 1, 3), QTime(14, 2, 0), Qt::OffsetFromUTC, 8 * 3600);
    message.title = QStringLiteral("挂机已停止 · 小星（123456）");
    message.text = QStringLiteral("账号 小星（123456）：账号使用过度");
    return message;
}

// Starts at startMs of the game's clock and runs at the time scale.
struct ScaledClock {
    qint64 startMs;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    qint64 operator()() const {
        const double real =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        return startMs + static_cast<qint64>(real / TimeScale());
    }
};

// The scaled clock, which a test may also move forward at once: ten minutes pass for the outbox
// without the test waiting for them.
struct JumpingClock {
    ScaledClock base;
    std::shared_ptr<std::atomic<qint64>> jumped = std::make_shared<std::atomic<qint64>>(0);
    qint64 operator()() const { return base() + jumped->load(); }
    void Jump(qint64 ms) const { jumped->fetch_add(ms); }
};

} // namespace xy::test
