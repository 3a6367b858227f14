#include "zone_session.h"

#include "util/delay.h"
#include "util/gbk.h"

#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace xy {

ZoneSession::ZoneSession(QTcpSocket* socket, PacketSender& sender, const SessionValues& session,
                         StatusLog& log, ShellActions& shell, ZoneSettings settings,
                         QObject* parent)
    : QObject(parent), m_socket(socket), m_sender(sender), m_session(session), m_log(log),
      m_shell(shell), m_settings(std::move(settings)) {
    m_sender.SetConnection(socket);
    if (socket != nullptr)
        connect(socket, &QAbstractSocket::disconnected, this, [this] {
            if (!m_closingLocally)
                OnZoneDisconnected();
        });
}

bool ZoneSession::ConnectZone(const Text& zoneConnectionText) {
    if (!TryConnectZone(zoneConnectionText)) {
        m_shell.ShowMessage(QStringLiteral("与服务器连接失败"), QStringLiteral("提示"));
        m_shell.EndProgram(1);
        return false;
    }
    return true;
}

bool ZoneSession::TryConnectZone(const Text& zoneConnectionText) {
    const ZoneConnection zone = ParseZoneConnectionText(zoneConnectionText);
    if (!OpenConnection(zone.zoneHost))
        return false;
    Delay(100);
    m_sender.SendPacketText(GatewayPrefaceText(zone.zoneField, m_settings.zoneDomain));
    Delay(100);
    const LoginValues values = m_session.Values();
    // Holds the login key: goes to the socket and nowhere else.
    m_sender.SendPacketText(
        ZoneLoginPacketText(values.sessionPrefix, zone.zoneLoginField, values.loginKey));
    return true;
}

void ZoneSession::OnZoneDisconnected() {
    m_log.AppendLog(GBK("与服务器断开连接"));
    Q_EMIT connectionLost();
}

bool ZoneSession::OpenConnection(const Text& host) {
    QTcpSocket* socket = m_socket.data();
    if (socket == nullptr || host.empty())
        return false;
    // Packets already handed to the old connection still leave before it is replaced.
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->flush();
    m_closingLocally = true;
    socket->abort();
    m_closingLocally = false;

    // Waits in a local event loop, like every other pause of the window thread, so that the
    // windows stay alive while the network answers.
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    const auto quit = [&loop] { loop.quit(); };
    connect(socket, &QAbstractSocket::connected, &loop, quit);
    connect(socket, &QAbstractSocket::errorOccurred, &loop, quit);
    connect(&timeout, &QTimer::timeout, &loop, quit);
    socket->connectToHost(QString::fromStdString(host), m_settings.zonePort);
    if (socket->state() != QAbstractSocket::ConnectedState &&
        socket->state() != QAbstractSocket::UnconnectedState) {
        timeout.start(m_settings.connectTimeoutMs);
        loop.exec();
    }
    if (m_socket.isNull())
        return false;
    if (socket->state() == QAbstractSocket::ConnectedState) {
        // The battle scripts' pauses are timed to the millisecond: a small packet must leave at
        // once, not wait for the acknowledgement of the one before it.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return true;
    }
    m_closingLocally = true;
    socket->abort();
    m_closingLocally = false;
    return false;
}

} // namespace xy
