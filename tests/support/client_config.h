#pragma once

// What a client test sets up beside the simulator: the client's config.ini as the simulator writes
// it, changed where the test wants, and a port on loopback where nothing listens.

#include "sim/simulator.h"

#include <QByteArray>
#include <QFile>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>

#include <functional>

namespace xy::test {

// The simulator's config.ini for its clients at path, then edit (when given) applied to its text;
// false when it could not be written.
inline bool WriteEditedClientConfig(sim::Simulator& simulator, const QString& path,
                                    const std::function<void(QByteArray&)>& edit) {
    if (!simulator.WriteClientConfig(path))
        return false;
    if (!edit)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray text = file.readAll();
    edit(text);
    return file.resize(0) && file.write(text) == text.size();
}

// A port on 127.0.0.1 where nothing listens any more; 0 when none could be had.
inline quint16 ClosedLoopbackPort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace xy::test
