/*
 * Plays the server side of one recorded connection to a live client. Bytes pass from the socket
 * through TakePreface into the frame reader; each client frame is matched to a recorded client
 * packet, and PlayAfter queues the server packets that follow it. WriteDue sends them from a
 * single timer, keeping the recorded spacing. Once the last recorded packet has been played,
 * Played arranges the close if the record has more connections. All times are milliseconds on
 * m_clock, which starts with the connection.
 */
#include "sim/replay_connection.h"

#include "sim/messages.h"

#include <QTcpSocket>
#include <QTimer>

namespace xy::sim::detail {

namespace {

// The zone login carries the login key from byte 22 to its end.
constexpr qsizetype kLoginKeyOffset = 22;
// The fixed part of the grace; Played adds a twentieth of the recorded lifetime.
constexpr qint64 kCloseGraceMs = 1000;

// Only the digits are turned to upper case, so the prefix keeps its small x: 0x000B0006.
QString CommandText(std::uint32_t command) {
    return QStringLiteral("0x") +
           QStringLiteral("%1").arg(command, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace

ReplayConnection::ReplayConnection(int id, QTcpSocket* socket, ReplayContext context,
                                   QObject* parent)
    : QObject(parent), m_id(id), m_socket(socket), m_context(std::move(context)) {
    m_clock.start();
    // The socket becomes a child and is deleted together with this object.
    m_socket->setParent(this);
    // One flag per recorded packet, by the same index; those of server packets are not used.
    if (m_context.script)
        m_matched = QList<bool>(m_context.script->packets.size(), false);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &ReplayConnection::WriteDue);
    m_closeTimer = new QTimer(this);
    m_closeTimer->setSingleShot(true);
    m_closeTimer->setTimerType(Qt::PreciseTimer);
    connect(m_closeTimer, &QTimer::timeout, this, [this] {
        Log(QStringLiteral("closed: the record goes on with a new connection"));
        m_socket->disconnectFromHost();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &ReplayConnection::OnReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        m_timer->stop();
        m_closeTimer->stop();
        Log(QStringLiteral("connection closed"));
        Q_EMIT Closed(m_id);
    });
    if (m_context.script)
        Log(QStringLiteral("connection accepted: plays %1 recorded packets%2")
                .arg(m_context.script->packets.size())
                .arg(m_context.script->hasStart ? QString()
                                                : QStringLiteral(" (a record without its start)")));
    else
        Log(QStringLiteral("connection accepted: the record holds no more connections"));
    // Bytes that arrived before readyRead was connected raise no new signal, so they are fetched
    // here. The context's callbacks can therefore run before the constructor returns.
    OnReadyRead();
}

ReplayConnection::~ReplayConnection() = default;

void ReplayConnection::Log(const QString& line) const {
    if (m_context.log)
        m_context.log(QStringLiteral("replay %1: %2").arg(m_id).arg(line));
}

void ReplayConnection::Abort() {
    m_queue.clear();
    m_timer->stop();
    m_closeTimer->stop();
    // Has to come before abort(), which would otherwise raise disconnected and so emit Closed.
    m_socket->disconnect(this);
    m_socket->abort();
}

void ReplayConnection::OnReadyRead() {
    if (!m_prefaceDone)
        TakePreface();
    // TakePreface may still be waiting for more bytes; until it is done, nothing may reach the
    // reader.
    if (!m_prefaceDone)
        return;
    m_reader.Append(m_socket->readAll());
    // One read can hold several frames or only part of one, so the reader is emptied each time.
    while (const std::optional<ParsedFrame> frame = m_reader.Next())
        OnClientFrame(*frame);
    for (const QString& problem : m_reader.TakeProblems())
        Log(QStringLiteral("malformed input: %1").arg(problem));
}

// The preface is taken as it comes: the client was pointed at this replay, not at the recorded
// server.
void ReplayConnection::TakePreface() {
    m_preface.append(m_socket->readAll());
    qsizetype rest = -1;
    // A stream that starts with these two bytes has no preface and goes to the reader whole.
    // Otherwise the preface ends after the first blank line: found at 40, the frames begin at 44.
    // Without one, everything is dropped once it exceeds kMaxPreface; until then the method waits.
    if (m_preface.startsWith(QByteArray::fromHex("9527")))
        rest = 0;
    else if (const qsizetype end = m_preface.indexOf("\r\n\r\n"); end >= 0)
        rest = end + 4;
    else if (m_preface.size() > kMaxPreface)
        rest = m_preface.size();
    if (rest < 0)
        return;
    m_prefaceDone = true;
    m_reader.Append(m_preface.mid(rest));
    m_preface.clear();
    if (m_context.script && m_context.script->hasStart) {
        // With hasStart, packet 0 stands for the preface just taken, so the script must hold at
        // least one packet. Frames are matched from packet 1 on.
        m_matched[0] = true;
        m_oldestUnmatched = 1;
        Played(0);
        PlayAfter(0);
    }
}

void ReplayConnection::OnClientFrame(const ParsedFrame& frame) {
    if (m_context.received)
        m_context.received(frame);
    // Kept before anything is queued below, because PlayAfter hands the key to ReplayBytes when
    // queuing, not when writing.
    if (frame.command == kZoneLogin)
        m_loginKey = frame.bytes.mid(kLoginKeyOffset);
    if (!m_context.script)
        return;
    const QList<ReplayPacket>& packets = m_context.script->packets;
    if (!m_context.script->hasStart && !m_leadPlayed) {
        // A record that begins inside a connection: its first server packets follow the login.
        m_leadPlayed = true;
        if (frame.command == kZoneLogin && !m_context.loginReply.isEmpty()) {
            Log(QStringLiteral("the record holds no login: answered with a login reply"));
            // Index -1 marks bytes that are not in the record, so WriteDue does not report them to
            // Played.
            Queue(-1, m_clock.elapsed(), m_context.loginReply);
        }
        if (!packets.isEmpty() && !packets[0].fromClient)
            PlayAfter(-1);
        // The login has no counterpart in such a record; any other first frame goes on to the
        // matching.
        if (frame.command == kZoneLogin)
            return;
    }
    // Takes the oldest unused client packet with the same command, so the client may send in
    // another order: with A, B, A recorded, a B sent first matches the second packet and the next
    // A still matches the first.
    for (qsizetype i = m_oldestUnmatched; i < packets.size(); ++i) {
        if (m_matched[i] || !packets[i].fromClient || packets[i].command != frame.command)
            continue;
        m_matched[i] = true;
        while (m_oldestUnmatched < packets.size() &&
               (m_matched[m_oldestUnmatched] || !packets[m_oldestUnmatched].fromClient))
            ++m_oldestUnmatched;
        Played(i);
        PlayAfter(i);
        return;
    }
    // An unmatched frame gets no answer and leaves the position in the record unchanged.
    Log(QStringLiteral("no recorded packet %1 left to answer").arg(CommandText(frame.command)));
}

// Queues the server packets up to the next client packet, at their recorded distance from the
// anchor. If the matched packet was recorded at 5000 and its answers at 5040 and 5100, a match at
// 9000 makes them due at 9040 and 9100. Index -1 anchors on packet 0, which is then due at once.
void ReplayConnection::PlayAfter(qsizetype index) {
    const QList<ReplayPacket>& packets = m_context.script->packets;
    const qint64 now = m_clock.elapsed();
    const qint64 anchorAt = index >= 0 ? packets[index].atMs : packets[0].atMs;
    for (qsizetype i = index + 1; i < packets.size() && !packets[i].fromClient; ++i)
        Queue(i, now + (packets[i].atMs - anchorAt), ReplayBytes(packets[i].hex, m_loginKey));
}

void ReplayConnection::Queue(qsizetype index, qint64 dueMs, QByteArray bytes) {
    // Never before a packet queued earlier: the record's order holds.
    if (!m_queue.empty())
        dueMs = std::max(dueMs, m_queue.back().dueMs);
    m_queue.push_back({index, dueMs, std::move(bytes)});
    // A running timer already waits for the front of the queue, and the new packet goes behind it.
    if (!m_timer->isActive())
        WriteDue();
}

void ReplayConnection::WriteDue() {
    while (!m_queue.empty()) {
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            m_queue.clear();
            return;
        }
        // Due times never fall along the queue, so waiting for the front one is enough.
        const qint64 wait = m_queue.front().dueMs - m_clock.elapsed();
        if (wait > 0) {
            m_timer->start(static_cast<int>(wait));
            return;
        }
        const Pending due = std::move(m_queue.front());
        m_queue.pop_front();
        m_socket->write(due.bytes);
        m_socket->flush(); // each recorded packet as a write of its own
        if (m_context.sent)
            m_context.sent(due.bytes);
        if (due.index >= 0)
            Played(due.index);
    }
}

// After the connection's last recorded packet, the record's next connection.
void ReplayConnection::Played(qsizetype index) {
    // Only the record's last packet matters here, even if earlier client packets were never
    // matched.
    if (index != m_context.script->packets.size() - 1)
        return;
    if (!m_context.moreConnections) {
        Log(QStringLiteral("the record has ended"));
        return;
    }
    // A moment's grace besides: a client that ended the connection itself in the record, a little
    // later here, ends it again first.
    const qint64 grace = kCloseGraceMs + m_context.lifetimeMs / 20;
    // The later of the recorded lifetime and now plus the gap, then the grace. With lifetime
    // 60000, gap 2000 and the last packet at 50000, the grace is 4000 and the close falls at
    // 64000, so the timer runs 14000 ms.
    const qint64 closeAt =
        std::max(m_clock.elapsed() + m_context.gapToNextMs, m_context.lifetimeMs) + grace;
    // The wait is capped at one hour, which also keeps it within int.
    m_closeTimer->start(
        static_cast<int>(std::clamp<qint64>(closeAt - m_clock.elapsed(), 0, 3600000)));
}

} // namespace xy::sim::detail
