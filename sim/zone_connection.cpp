#include "sim/zone_connection.h"

#include "sim/pause_figures.h"
#include "sim/record.h"
#include "sim/state.h"

#include <QTcpSocket>
#include <QTimer>

namespace xy::sim::detail {

ZoneConnection::ZoneConnection(int id, QTcpSocket* socket, const ZoneContext& context,
                               QObject* parent)
    : QObject(parent), m_context(context), m_socket(socket) {
    m_session.connection = id;
    // The socket becomes a child of this object and is deleted with it.
    m_socket->setParent(this);
    m_writeTimer = new QTimer(this);
    m_writeTimer->setSingleShot(true);
    connect(m_writeTimer, &QTimer::timeout, this, &ZoneConnection::WriteDue);
    m_staleTimer = new QTimer(this);
    m_staleTimer->setSingleShot(true);
    // Runs when the rest of a started frame has not arrived in time. Dropping the fragment keeps
    // it from being joined to whatever the client sends next.
    connect(m_staleTimer, &QTimer::timeout, this, [this] {
        m_reader.DropIncomplete();
        ReportProblems();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &ZoneConnection::OnReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        m_writeTimer->stop();
        m_staleTimer->stop();
        m_context.record->UpdateConnection(Id(),
                                           [](ZoneConnectionInfo& info) { info.open = false; });
        m_context.log(QStringLiteral("zone %1: connection closed").arg(Id()));
        Q_EMIT Closed(Id());
    });
    ZoneConnectionInfo info;
    info.id = id;
    info.accepted = Clock::now();
    // The record entry must exist before any input is handled, since TakePreface and Handle update
    // it by id.
    m_context.record->AddConnection(info);
    m_context.log(QStringLiteral("zone %1: connection accepted").arg(id));
    // Bytes may have arrived before readyRead was connected, and no new signal would announce
    // them, so they are fetched here.
    OnReadyRead();
}

ZoneConnection::~ZoneConnection() = default;

// Turns false as soon as closing begins, even while queued answers are still being sent.
bool ZoneConnection::IsOpen() const {
    return m_socket->state() == QAbstractSocket::ConnectedState && !m_closing;
}

void ZoneConnection::OnReadyRead() {
    if (m_closing) {
        // Input is still drained while closing, but nothing is parsed or recorded.
        m_socket->readAll();
        return;
    }
    if (!m_prefaceDone) {
        TakePreface();
    }
    // Deliberately not an else: the read that completes the preface may also hold the first
    // frames. The flag is tested again because TakePreface may have refused the client.
    if (m_prefaceDone && !m_closing) {
        TakeFrames();
    }
}

void ZoneConnection::TakePreface() {
    m_preface.append(m_socket->readAll());
    // Tests the collected bytes, not the latest read, so the marker is recognized even if 95 and
    // 27 arrive separately.
    if (m_preface.startsWith(QByteArray::fromHex("9527"))) {
        m_context.log(
            QStringLiteral("zone %1: refused: a frame without the gateway preface").arg(Id()));
        Close();
        return;
    }
    const qsizetype end = m_preface.indexOf("\r\n\r\n");
    // The size limit applies only while the end is missing; until then the bytes stay in m_preface
    // for the next read.
    if (end < 0) {
        if (m_preface.size() > kMaxPreface) {
            m_context.log(
                QStringLiteral("zone %1: refused: no end of the gateway preface in %2 bytes")
                    .arg(Id())
                    .arg(kMaxPreface));
            Close();
        }
        return;
    }
    // Bytes behind the blank line already belong to the frame stream. They are saved before the
    // truncation and given to the reader once the preface is accepted.
    const QByteArray rest = m_preface.mid(end + 4);
    m_preface.truncate(end + 4);
    int zone = 0;
    QString why;
    const bool accepted = m_context.rules->CheckPreface(m_preface, m_context.zonePort, &zone, &why);
    // A refused preface is recorded too, with zone number 0.
    m_context.record->UpdateConnection(Id(), [&](ZoneConnectionInfo& info) {
        info.preface = m_preface;
        info.zoneNumber = accepted ? zone : 0;
    });
    if (!accepted) {
        m_context.log(QStringLiteral("zone %1: refused: %2").arg(Id()).arg(why));
        Close();
        return;
    }
    m_context.log(QStringLiteral("zone %1: gateway preface for zone %2").arg(Id()).arg(zone));
    m_session.zoneNumber = zone;
    m_prefaceDone = true;
    m_reader.Append(rest);
}

void ZoneConnection::TakeFrames() {
    // Every frame of one read is stamped with the read's time, not with the time the answers to
    // the frames before it were done.
    const Clock::time_point readAt = Clock::now();
    m_reader.Append(m_socket->readAll());
    while (auto frame = m_reader.Next()) {
        // Problems met on the way to this frame are logged before it is handled, which keeps the
        // log in input order. The call after the loop covers those with no complete frame behind
        // them.
        ReportProblems();
        Handle(*frame, readAt);
        // Handling a frame can close the connection; frames left in the reader then stay
        // unanswered.
        if (m_closing) {
            return;
        }
    }
    ReportProblems();
    if (m_reader.Buffered() > 0) {
        // Each read that leaves a fragment restarts the full waiting time.
        m_staleTimer->start(kStaleFrameMs);
    } else {
        m_staleTimer->stop();
    }
}

void ZoneConnection::ReportProblems() {
    for (const QString& problem : m_reader.TakeProblems()) {
        m_context.log(QStringLiteral("zone %1: malformed input: %2").arg(Id()).arg(problem));
    }
}

ZoneFrame RecordedFrame(const ParsedFrame& parsed, int connection, Clock::time_point received) {
    ZoneFrame frame;
    frame.received = received;
    frame.connection = connection;
    frame.command = parsed.command;
    frame.sessionPrefix = parsed.sessionPrefix;
    frame.leadWord = parsed.leadWord;
    frame.payloadLength = parsed.payloadLength;
    frame.payload = parsed.payload;
    frame.bytes = parsed.bytes;
    return frame;
}

ZoneWrite RecordedWrite(const QByteArray& bytes, int connection, Clock::time_point sent) {
    ZoneWrite write;
    write.sent = sent;
    write.connection = connection;
    write.command =
        bytes.size() >= 8 && bytes.startsWith(QByteArray::fromHex("9527")) ? ReadU32(bytes, 4) : 0;
    write.bytes = bytes;
    return write;
}

void ZoneConnection::Handle(const ParsedFrame& parsed, Clock::time_point receivedAt) {
    const ZoneFrame frame = RecordedFrame(parsed, Id(), receivedAt);
    if (m_session.loggedIn && m_context.pauses) {
        m_context.pauses->Frame(Id(), m_session.account, frame.command, frame.received);
    }
    m_context.record->AddFrame(frame);
    if (m_context.received) {
        m_context.received(frame);
    }
    bool close = false;
    const bool wasLoggedIn = m_session.loggedIn;
    Outgoing answer = m_context.rules->Answer(m_session, frame, &close);
    if (!wasLoggedIn && m_session.loggedIn) {
        m_context.record->UpdateConnection(Id(), [&](ZoneConnectionInfo& info) {
            info.loggedIn = true;
            info.account = m_session.account;
        });
    }
    if (m_context.hook) {
        m_context.hook(frame, answer);
    }
    QueueWrites(ShapeWrites(answer.writes), answer.delayMs, m_context.writeGapMs);
    if (close) {
        Close();
    }
}

QList<QByteArray> ZoneConnection::ShapeWrites(const QList<QByteArray>& writes) const {
    if (m_context.joinWrites && writes.size() > 1) {
        return {writes.join()};
    }
    return writes;
}

// The first non-empty write waits for the longer of delay and gap, the others for the gap: delay
// 200 and gap 50 give 200, 50, 50. With a piece size of 10, a write of 25 bytes becomes 10, 10 and
// 5, and the later pieces wait kPieceGapMs.
void ZoneConnection::QueueWrites(const QList<QByteArray>& writes, int delayMs, int gapMs) {
    bool first = true;
    for (const QByteArray& bytes : writes) {
        if (bytes.isEmpty()) {
            continue;
        }
        const int wait = first ? std::max(delayMs, gapMs) : gapMs;
        first = false;
        const qsizetype piece = m_context.splitWritesInto;
        if (piece <= 0) {
            m_queue.push_back({bytes, wait});
            continue;
        }
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            m_queue.push_back({bytes.mid(at, piece), at == 0 ? wait : ZoneContext::kPieceGapMs});
        }
    }
    // A running timer already waits for the front of the queue, and the new entries follow in
    // turn.
    if (!m_writeTimer->isActive()) {
        WriteDue();
    }
}

void ZoneConnection::WriteDue() {
    while (!m_queue.empty()) {
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            m_queue.clear();
            break;
        }
        const auto since =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_lastWrite)
                .count();
        const qint64 wait = m_queue.front().waitMs - since;
        if (wait > 0) {
            m_writeTimer->start(static_cast<int>(wait));
            return;
        }
        const QByteArray bytes = m_queue.front().bytes;
        m_queue.pop_front();
        m_socket->write(bytes);
        m_socket->flush(); // hand this write to the system now, apart from the next one
        m_lastWrite = Clock::now();
        m_context.record->AddWrite(RecordedWrite(bytes, Id(), m_lastWrite));
    }
    if (m_closing && m_queue.empty()) {
        m_socket->disconnectFromHost();
    }
}

void ZoneConnection::Close() {
    if (m_closing) {
        return;
    }
    m_closing = true;
    m_staleTimer->stop();
    // With the timer running, the pending WriteDue finishes the queue and then disconnects.
    if (!m_writeTimer->isActive()) {
        WriteDue(); // disconnects once the queue is empty
    }
}

void ZoneConnection::Abort() {
    m_closing = true;
    m_queue.clear();
    m_writeTimer->stop();
    m_staleTimer->stop();
    // Signals are cut before the abort, so the disconnected handler does not run: no log line, no
    // record update and no Closed signal.
    m_socket->disconnect(this);
    m_socket->abort();
}

} // namespace xy::sim::detail
