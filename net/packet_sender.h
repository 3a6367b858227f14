#pragma once

// The send path: the only way a game packet reaches the zone connection.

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
    explicit PacketSender(const SessionValues& session, QObject* parent = nullptr);

    // The connection to write to (a QTcpSocket in the client); null drops every packet. Called on
    // the owning thread.
    void SetConnection(QIODevice* connection);

    // header + session prefix + body, as one packet.
    void SendPacket(std::string_view header, std::string_view body);
    // One complete packet text.
    void SendPacketText(std::string_view packetText);

private:
    void WriteNow(const QByteArray& bytes);

    const SessionValues& m_session;
    QPointer<QIODevice> m_connection;
};

} // namespace xy
