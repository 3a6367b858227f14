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

namespace xy::controllers {
class LoopController;
}

namespace xy::app {

class ClientApp;
class ControlBridge;

class StallWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kLookMs = 30'000;

    StallWatch(ClientApp& client, ControlBridge& channel, QObject* parent = nullptr);

    // Looks now (the timer calls it).
    void Look();

private:
    void Say(const QString& text);
    void RestartLoop();
    controllers::LoopController* RunningLoop();

    ClientApp& m_client;
    ControlBridge& m_channel;
    control::StallCounter m_counter;
    QTimer m_timer;
};

} // namespace xy::app
