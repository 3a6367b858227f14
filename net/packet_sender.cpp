/*
 * Turns hexadecimal packet text into one byte buffer and chooses its way out: the zone link by
 * default, or a device set through SetConnection. Both SendPacket forms meet in SendPacketText,
 * which may run on any thread; the device path ends in WriteNow on the sender's own thread.
 * WriteNow logs what it writes, while the link does its own logging.
 */
#include "packet_sender.h"

#include "packet_codec.h"
#include "zone_link.h"

#include <QAbstractSocket>
#include <QThread>

namespace xy {

PacketSender::PacketSender(const SessionValues& session, PacketLog* packetLog, ZoneLink* link,
                           QObject* parent)
    : QObject(parent), m_session(session), m_packetLog(packetLog), m_link(link) {}

void PacketSender::SetConnection(QIODevice* connection) {
    m_connection = connection;
    // Other threads test this flag alone, because a QPointer must not be read while another thread
    // changes it.
    m_useDevice.store(connection != nullptr);
}

void PacketSender::SendPacket(std::string_view header, std::string_view body) {
    SendPacketText(ConcatTexts(header, m_session.SessionPrefix(), body));
}

void PacketSender::SendPacketText(std::string_view packetText) {
    const Bytes bytes = HexToBytes(packetText);
    QByteArray buffer(bytes.data(), static_cast<qsizetype>(bytes.size()));
    if (!m_useDevice.load()) {
        if (m_link != nullptr)
            m_link->Write(buffer);
        return;
    }
    if (QThread::currentThread() == thread()) {
        WriteNow(buffer);
        return;
    }
    // Queued onto the owning thread; dropped by Qt if this sender is gone by then.
    QMetaObject::invokeMethod(
        this, [this, buffer = std::move(buffer)] { WriteNow(buffer); }, Qt::QueuedConnection);
}

void PacketSender::WriteNow(const QByteArray& bytes) {
    // Read at write time: a queued packet goes to the device set by then, and a destroyed device
    // reads as null.
    QIODevice* connection = m_connection.data();
    if (connection == nullptr || !connection->isOpen())
        return;
    if (auto* socket = qobject_cast<QAbstractSocket*>(connection);
        socket != nullptr && socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (m_packetLog != nullptr)
        m_packetLog->LogOutbound(std::string_view(bytes.constData(), bytes.size()));
    connection->write(bytes);
}

} // namespace xy
