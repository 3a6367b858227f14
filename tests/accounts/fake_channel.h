#pragma once

// A client's control channel inside the test process: it answers "status" with what the test
// sets, follows start and stop as a client would, and keeps every request it was sent. It can
// also stop answering (it still accepts connections but never writes) or go away, and be a
// client from before "watch".

#include "control/control_address.h"
#include "control/control_server.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <algorithm>
#include <memory>

namespace xy::test {

inline control::Status ClientStatus(const QString& phase, const QString& loop = "none") {
    control::Status status;
    status.phase = phase;
    status.loop = loop;
    return status;
}

class FakeChannel {
public:
    FakeChannel(QString folder, control::Status status)
        : status(std::move(status)), m_folder(std::move(folder)) {}

    bool Listen() {
        m_silent.reset();
        m_server = std::make_unique<control::ControlServer>(
            m_folder, [this](const control::Request& request) { return Answer(request); });
        m_server->SetWatchRefused(fromBeforeWatch);
        return m_server->Listen();
    }

    // Connections are still accepted; no answer is ever written.
    bool StopAnswering() {
        m_server.reset();
        const QString name = control::ControlServerName(m_folder);
        QLocalServer::removeServer(name);
        m_silent = std::make_unique<QLocalServer>();
        QObject::connect(m_silent.get(), &QLocalServer::newConnection, m_silent.get(), [this] {
            while (QLocalSocket* socket = m_silent->nextPendingConnection())
                socket->setParent(m_silent.get());
        });
        return m_silent->listen(name);
    }

    void Vanish() {
        m_server.reset();
        m_silent.reset();
        QLocalServer::removeServer(control::ControlServerName(m_folder));
    }

    int Count(control::RequestKind kind) const {
        return static_cast<int>(std::count(requests.begin(), requests.end(), kind));
    }

    // Peers connected now (a watcher keeps its connection; an asker's ends with its answer).
    int Peers() const { return m_server ? m_server->PeerCount() : 0; }

    control::Status status;
    bool fromBeforeWatch = false; // set before Listen(): "watch" is a request it does not know
    QList<control::RequestKind> requests; // all but status
    QString refusal; // not empty: every request but status is refused with this error

private:
    QJsonObject Answer(const control::Request& request) {
        if (request.kind != control::RequestKind::Status && !refusal.isEmpty()) {
            requests.append(request.kind);
            return control::ErrorAnswer(refusal);
        }
        switch (request.kind) {
        case control::RequestKind::Status:
        case control::RequestKind::Watch:
            return control::StatusAnswer(status);
        case control::RequestKind::Start:
            status.loop = QStringLiteral("wild");
            break;
        case control::RequestKind::Stop:
            status.loop = QStringLiteral("none");
            break;
        case control::RequestKind::Show:
        case control::RequestKind::PlanStart:
        case control::RequestKind::PlanStop:
        case control::RequestKind::Bag:
        case control::RequestKind::Stats:
        case control::RequestKind::SignIn:
            break;
        case control::RequestKind::Quit:
            status.phase = QStringLiteral("ending");
            break;
        }
        requests.append(request.kind);
        return control::OkAnswer();
    }

    QString m_folder;
    std::unique_ptr<control::ControlServer> m_server;
    std::unique_ptr<QLocalServer> m_silent;
};

} // namespace xy::test
