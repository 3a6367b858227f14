#pragma once

// The send path: the only way a game packet reaches the zone connection.

#include "packet_log.h"
#include "session_values.h"
#include "util/text.h"

#include <QObject>
#include <QPointer>

#include <string_view>

class QIODevice;

namespace xy {

// Lives on the thread that owns the connection. Any thread may send: a packet is turned into one
// byte buffer and handed to the connection in one write on the owning thread, so two packets never
// interleave on the wire. While no connection is open the packet is dropped without a word.
class PacketSender : public QObject {
    Q_OBJECT
public:
    // Every packet handed to the connection is logged to packetLog, when there is one.
    explicit PacketSender(const SessionValues& session, PacketLog* packetLog = nullptr,
                          QObject* parent = nullptr);

    // The connection to write to (a QTcpSocket in the client); null drops every packet. Called on
    // the owning thread.
    void SetConnection(QIODevice* connection);

    // header + session prefix + body, as one packet.
    void SendPacket(std::string_view header, std::string_view body);
    // One complete packet text.
    void SendPacketText(std::string_view packetText);

    // The log of both directions: the dispatcher logs what arrives here too.
    PacketLog* PacketLogger() const { return m_packetLog; }

private:
    void WriteNow(const QByteArray& bytes);

    const SessionValues& m_session;
    PacketLog* m_packetLog;
    QPointer<QIODevice> m_connection;
};

} // namespace xy
