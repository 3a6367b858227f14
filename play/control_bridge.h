#pragma once

// The client's side of the control channel: what a running client tells about itself and does
// when another program asks (the command line xingye-ctl, the accounts window, a scheduler). The
// requests are answered on the window thread from the run's models, without waiting for anything
// and without a window of its own; start goes through the client's one starter, stop, show and
// quit act as the player's clicks do.
//
//   ControlBridge channel(client, folder.root);   // client: a ControlledClient
//   channel.Listen();   // false: the client plays on without a channel (said in the status log)

#include "control/control_protocol.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

namespace xy::control {
class ControlServer;
}

namespace xy::play {

class ControlledClient;

class ControlBridge : public QObject {
    Q_OBJECT
public:
    // client must outlive this bridge.
    ControlBridge(ControlledClient& client, const QString& workingFolder,
                  QObject* parent = nullptr);
    ~ControlBridge() override;

    bool Listen();
    QString ServerName() const;

    // What a status request is answered with.
    control::Status CurrentStatus();
    QJsonObject Answer(const control::Request& request);

private:
    QJsonObject Start(const control::Request& request);
    QJsonObject Stop();
    QJsonObject Show();
    QJsonObject Quit();
    QJsonObject PlanStart();
    QJsonObject PlanStop();
    QString RunningLoop();
    // Whether every loop is idle: none runs or finishes its last run.
    bool AllLoopsIdle();
    void OnLoopPhaseChanged();

    ControlledClient& m_client;
    std::unique_ptr<control::ControlServer> m_server;
    // When the loop that runs began (invalid while every loop is idle).
    QDateTime m_loopSince;
};

// The text of the status log's last line, without its mark; empty for an empty log.
QString LastStatusLine(const QString& log);

} // namespace xy::play
