#pragma once

// The client's own watch over its loop, by the health rule (control/stall_cure.h): every half
// minute of the game's clock it looks at its status; a stall is said in the status log, sent as
// the push event "stalled", and cured: the loop is stopped and started again with what ran; a
// second stall within half an hour renews the connection; a third ends the client with
// ExitStalled, after which a service manager starts it afresh.
//
//   StallWatch watch(client, channel);

#include "control/stall_cure.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

namespace xy::play {
class ControlBridge;
class LoopController;
} // namespace xy::play

namespace xy::app {

class WatchedClient;

class StallWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kLookMs = 30'000;

    StallWatch(WatchedClient& client, play::ControlBridge& channel, QObject* parent = nullptr);

    // Looks now (the timer calls it).
    void Look();

private:
    void Say(const QString& text);
    void RestartLoop();
    play::LoopController* RunningLoop();

    WatchedClient& m_client;
    play::ControlBridge& m_channel;
    control::StallCounter m_counter;
    QTimer m_timer;
};

} // namespace xy::app
