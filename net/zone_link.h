#pragma once

// The zone connection on a network thread of its own. The socket 客户 lives there: it connects
// and reads, and the stream is cut into packets there. A packet from any thread goes to the
// kernel in one send call made by the thread that sends it, so what goes on the wire waits
// neither for window work nor for the network thread to wake; only when the kernel has no room
// does the network thread take the rest, and every packet after it queues behind. Complete
// packets, the connection's state and its loss come back to the thread that made the link (the
// window thread), in the order they happened.
//
//   ZoneLink link(&packetLog);
//   connect(&link, &ZoneLink::packetsArrived, ...);  // cut packets, as packet text
//   connect(&link, &ZoneLink::connectFinished, ...); // the answer to ConnectToHost
//   link.ConnectToHost(host, port);
//   link.Write(bytes);                               // from any thread

#include "net/inbound_packet.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <mutex>

class QTcpSocket;

namespace xy {

class PacketLog;
class ZoneLinkWorker;

class ZoneLink : public QObject {
    Q_OBJECT
public:
    // A packet whose remainder has not come this long after its first byte is given up (real
    // time: a network wait).
    static constexpr int kIncompletePacketMs = 3000;

    // Every packet written is logged to packetLog (when there is one) as it is written.
    explicit ZoneLink(PacketLog* packetLog = nullptr, QObject* parent = nullptr);
    // Closes the socket at once and stops the network thread; waits for neither the peer nor
    // anything queued for the window thread.
    ~ZoneLink() override;

    // Drops an open connection (what was written to it still leaves first) and connects anew.
    // connectFinished() answers, unless another ConnectToHost or Abort comes first.
    void ConnectToHost(const QString& host, std::uint16_t port);
    // Drops the connection without reporting it as lost.
    void Abort();

    // Any thread: the bytes go on the wire in one write, after every packet this thread wrote
    // before, and never onto a later connection than the one open now. Dropped while no
    // connection is open.
    void Write(const QByteArray& bytes);

    bool IsConnected() const { return m_connected.load(std::memory_order_acquire); }
    // Counts ConnectToHost and Abort calls: a caller that waited can tell whether another one
    // came meanwhile.
    std::uint64_t Generation() const { return m_generation; }

    // The name the socket carries on its thread.
    static QString SocketName();

Q_SIGNALS:
    // Whether the connection asked for last is open.
    void connectFinished(bool connected);
    // The server closed the connection or the network failed; never after Abort or a new
    // ConnectToHost.
    void lost();
    // Packets cut from the stream, in arrival order; a piece that could not be framed comes
    // marked as such.
    void packetsArrived(const xy::InboundPackets& packets);

private:
    friend class ZoneLinkWorker;
    // Called on the network thread: hands a result to the window thread, where it is dropped if
    // a newer connection has been asked for since.
    void Post(std::uint64_t generation, int what, InboundPackets packets = {});
    void Deliver(std::uint64_t generation, int what, const InboundPackets& packets);
    void HandOver(const QByteArray& bytes, bool logged);

    PacketLog* m_packetLog;
    QThread m_thread;
    ZoneLinkWorker* m_worker = nullptr;
    std::atomic<bool> m_connected{false};
    // Counts the connections asked for; only the latest one's answers count.
    std::uint64_t m_generation = 0;

    // Shared by the senders and the network thread.
    std::mutex m_writeMutex;
    // The open connection's own descriptor for senders, or -1.
    qintptr m_sendDescriptor = -1;
    // Counts the connections opened: bytes meant for one never go to the next.
    std::uint64_t m_wire = 0;
    // Packets given to the network thread and not yet taken by it.
    int m_handedOver = 0;
    // The socket still holds bytes the kernel had no room for.
    bool m_socketHolds = false;
};

} // namespace xy
