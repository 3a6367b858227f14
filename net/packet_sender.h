#pragma once

// The send path: the only way a game packet reaches the zone connection.

#include "packet_log.h"
#include "session_values.h"
#include "util/text.h"

#include <QObject>
#include <QPointer>

#include <atomic>

#include <string_view>

class QIODevice;

namespace xy {

class ZoneLink;

// Any thread may send: a packet is turned into one byte buffer and handed to the zone link, which
// writes it in one write on the network thread at once, so two packets never interleave on the
// wire and no packet waits for the window thread. While no connection is open the packet is
// dropped without a word.
class PacketSender : public QObject {
    Q_OBJECT
public:
    // Every packet handed to the connection is logged to packetLog, when there is one.
    explicit PacketSender(const SessionValues& session, PacketLog* packetLog = nullptr,
                          ZoneLink* link = nullptr, QObject* parent = nullptr);

    // Instead of the zone link, a device of the sender's own thread (an in-memory wire), written
    // on that thread; null goes back to the link. Called on the sender's thread.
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
    ZoneLink* m_link;
    QPointer<QIODevice> m_connection;
    std::atomic<bool> m_useDevice{false};
};

} // namespace xy
