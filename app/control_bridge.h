#pragma once

// The client's side of the control channel: what a running client tells about itself and does
// when another program asks (the command line xingye-ctl, the accounts window, a scheduler). The
// requests are answered on the window thread from the run's models, without waiting for anything;
// start, stop, show and quit act as the player's clicks do.
//
//   ControlBridge channel(client, folder.root);
//   channel.Listen();   // false: the client plays on without a channel (said in the status log)

#include "control/control_protocol.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

namespace xy::control {
class ControlServer;
}

namespace xy::controllers {
class AutoStartController;
class LoopStarter;
} // namespace xy::controllers

namespace xy::app {

class ClientApp;

class ControlBridge : public QObject {
    Q_OBJECT
public:
    ControlBridge(ClientApp& client, const QString& workingFolder, QObject* parent = nullptr);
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
    // start with --temple or --credit: as the plan starts a task, now and without an end.
    QJsonObject StartOther(const control::Request& request);
    QString RunningLoop();
    // Whether every loop is idle: none runs or finishes its last run.
    bool AllLoopsIdle();
    // A start that waited for a stopped loop to finish its run begins once every loop is idle.
    void OnLoopPhaseChanged();

    ClientApp& m_client;
    std::unique_ptr<control::ControlServer> m_server;
    std::unique_ptr<controllers::AutoStartController> m_autoStart;
    std::unique_ptr<controllers::LoopStarter> m_otherStart;
    // m_autoStart has not begun yet: it waits for a stopped loop to finish its last run.
    bool m_startWaits = false;
    // When the loop that runs began (invalid while every loop is idle).
    QDateTime m_loopSince;
};

// The text of the status log's last line, without its mark; empty for an empty log.
QString LastStatusLine(const QString& log);

} // namespace xy::app
