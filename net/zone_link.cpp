#include "zone_link.h"

#include "inbound_framer.h"
#include "packet_codec.h"
#include "packet_log.h"
#include "socket_send.h"

#include <QTcpSocket>
#include <QTimer>

namespace xy {

namespace {

enum What : int { Connected, ConnectFailed, Lost, Packets };

} // namespace

// The socket's side, on the network thread. Every member is touched on that thread only.
class ZoneLinkWorker : public QObject {
public:
    ZoneLinkWorker(ZoneLink& link, PacketLog* packetLog) : m_link(link), m_packetLog(packetLog) {
        m_socket = new QTcpSocket(this);
        m_socket->setObjectName(ZoneLink::SocketName());
        m_incomplete.setSingleShot(true);
        m_incomplete.setTimerType(Qt::PreciseTimer);
        connect(&m_incomplete, &QTimer::timeout, this, &ZoneLinkWorker::GiveUpIncomplete);
        connect(m_socket, &QAbstractSocket::connected, this, &ZoneLinkWorker::OnConnected);
        connect(m_socket, &QAbstractSocket::errorOccurred, this, &ZoneLinkWorker::OnError);
        connect(m_socket, &QAbstractSocket::disconnected, this, &ZoneLinkWorker::OnDisconnected);
        connect(m_socket, &QIODevice::readyRead, this, &ZoneLinkWorker::OnReadyRead);
        connect(m_socket, &QIODevice::bytesWritten, this, &ZoneLinkWorker::OnBytesWritten);
    }

    void Connect(std::uint64_t generation, const QString& host, std::uint16_t port) {
        Drop(generation);
        m_connecting = true;
        m_socket->connectToHost(host, port);
    }

    void Drop(std::uint64_t generation) {
        CloseSendDescriptor();
        // Packets already handed to the old connection still leave before it goes.
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->flush();
        m_generation = generation;
        m_connecting = false;
        m_closingLocally = true;
        m_socket->abort();
        m_closingLocally = false;
        m_link.m_connected.store(false, std::memory_order_release);
        // Half a packet of the old connection never joins the new connection's bytes.
        m_incomplete.stop();
        m_framer.Reset();
    }

    // What a sender could not give the kernel, in the order handed over. While any of it is
    // pending no sender writes, so the socket is written without the senders' lock (the socket
    // may report bytes written from inside its flush).
    void WriteHandedOver(std::uint64_t wire, const QByteArray& bytes, bool logged) {
        if (wire == m_link.m_wire && m_socket->state() == QAbstractSocket::ConnectedState) {
            if (!logged && m_packetLog != nullptr)
                m_packetLog->LogOutbound(std::string_view(bytes.constData(), bytes.size()));
            m_socket->write(bytes);
            m_socket->flush();
        }
        const std::lock_guard lock(m_link.m_writeMutex);
        --m_link.m_handedOver;
        m_link.m_socketHolds = m_socket->bytesToWrite() > 0;
    }

private:
    void OnConnected() {
        m_connecting = false;
        // The battle scripts' pauses are timed to the millisecond: a small packet must leave at
        // once, not wait for the acknowledgement of the one before it.
        m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        {
            const std::lock_guard lock(m_link.m_writeMutex);
            m_link.m_sendDescriptor = DuplicateDescriptor(m_socket->socketDescriptor());
            ++m_link.m_wire;
            m_link.m_socketHolds = false;
        }
        m_link.m_connected.store(true, std::memory_order_release);
        m_link.Post(m_generation, Connected);
    }

    void OnError() {
        // A failed connection takes no more sends (a connecting one has none to take).
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            CloseSendDescriptor();
        if (!m_connecting || m_closingLocally)
            return;
        m_connecting = false;
        m_link.Post(m_generation, ConnectFailed);
    }

    void OnDisconnected() {
        CloseSendDescriptor();
        m_link.m_connected.store(false, std::memory_order_release);
        if (!m_closingLocally)
            m_link.Post(m_generation, Lost);
    }

    void OnReadyRead() {
        const QByteArray bytes = m_socket->readAll();
        if (bytes.isEmpty())
            return;
        // Turned into packet text here, so that the window thread only routes.
        InboundPackets packets = m_framer.Feed(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        if (m_framer.Pending() == 0)
            m_incomplete.stop();
        else if (m_framer.PendingIsNew())
            m_incomplete.start(ZoneLink::kIncompletePacketMs);
        Hand(std::move(packets));
    }

    void OnBytesWritten() {
        const std::lock_guard lock(m_link.m_writeMutex);
        m_link.m_socketHolds = m_socket->bytesToWrite() > 0;
    }

    void CloseSendDescriptor() {
        const std::lock_guard lock(m_link.m_writeMutex);
        CloseDuplicate(m_link.m_sendDescriptor);
        m_link.m_sendDescriptor = -1;
        m_link.m_socketHolds = false;
    }

    void GiveUpIncomplete() {
        InboundPackets packets = m_framer.GiveUpPending();
        if (m_framer.Pending() != 0)
            m_incomplete.start(ZoneLink::kIncompletePacketMs);
        Hand(std::move(packets));
    }

    void Hand(InboundPackets packets) {
        if (!packets.empty())
            m_link.Post(m_generation, Packets, std::move(packets));
    }

    ZoneLink& m_link;
    PacketLog* m_packetLog;
    QTcpSocket* m_socket;
    QTimer m_incomplete{this};
    InboundFramer m_framer;
    std::uint64_t m_generation = 0;
    bool m_connecting = false;
    // Set while the worker drops the connection itself: that is no loss.
    bool m_closingLocally = false;
};

ZoneLink::ZoneLink(PacketLog* packetLog, QObject* parent)
    : QObject(parent), m_packetLog(packetLog) {
    m_thread.setObjectName(QStringLiteral("zone connection"));
    m_worker = new ZoneLinkWorker(*this, m_packetLog);
    m_worker->moveToThread(&m_thread);
    m_thread.start();
}

ZoneLink::~ZoneLink() {
    // The worker goes on its own thread; the socket is aborted, not closed politely.
    ZoneLinkWorker* worker = m_worker;
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            worker->Drop(0);
            delete worker;
        },
        Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString ZoneLink::SocketName() {
    return QStringLiteral("客户");
}

void ZoneLink::ConnectToHost(const QString& host, std::uint16_t port) {
    const std::uint64_t generation = ++m_generation;
    m_connected.store(false, std::memory_order_release);
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, generation, host, port] { worker->Connect(generation, host, port); },
        Qt::QueuedConnection);
}

void ZoneLink::Abort() {
    const std::uint64_t generation = ++m_generation;
    m_connected.store(false, std::memory_order_release);
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, generation] { worker->Drop(generation); },
        Qt::QueuedConnection);
}

void ZoneLink::Write(const QByteArray& bytes) {
    if (!IsConnected())
        return;
    const std::lock_guard lock(m_writeMutex);
    if (m_sendDescriptor < 0)
        return;
    if (m_handedOver > 0 || m_socketHolds) {
        // Behind bytes that wait for room: after them, in the order handed over.
        HandOver(bytes, false);
        return;
    }
    if (m_packetLog != nullptr)
        m_packetLog->LogOutbound(std::string_view(bytes.constData(), bytes.size()));
    const auto size = static_cast<std::size_t>(bytes.size());
    const SendResult result = SendWithoutBlocking(m_sendDescriptor, bytes.constData(), size);
    // A broken connection drops the packet; the network thread reads the loss and reports it.
    if (result.failed || result.sent == size)
        return;
    HandOver(bytes.mid(static_cast<qsizetype>(result.sent)), true);
}

void ZoneLink::HandOver(const QByteArray& bytes, bool logged) {
    // Called under m_writeMutex. Posted events from one thread arrive in the order they were
    // posted, and while any is pending no sender writes past them.
    ++m_handedOver;
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, wire = m_wire, bytes, logged] {
            worker->WriteHandedOver(wire, bytes, logged);
        },
        Qt::QueuedConnection);
}

void ZoneLink::Post(std::uint64_t generation, int what, InboundPackets packets) {
    QMetaObject::invokeMethod(
        this,
        [this, generation, what, packets = std::move(packets)] {
            Deliver(generation, what, packets);
        },
        Qt::QueuedConnection);
}

void ZoneLink::Deliver(std::uint64_t generation, int what, const InboundPackets& packets) {
    if (what == Packets) {
        // Whole packets of an older connection are still the server's word.
        Q_EMIT packetsArrived(packets);
        return;
    }
    if (generation != m_generation)
        return;
    if (what == Lost)
        Q_EMIT lost();
    else
        Q_EMIT connectFinished(what == Connected);
}

} // namespace xy
