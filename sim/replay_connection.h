#pragma once

// One zone connection of a replay: plays the recorded server side of one connection of the record
// back to the client, in the record's order and with its timing relative to the client's own
// packets. Each recorded client packet is matched by the client's next packet with the same
// command (the oldest unmatched one first); the server packets that followed it in the record
// then go out after the same gaps, each as one write, never before a server packet that came
// before them. The server packets before the first client packet follow the gateway preface; in
// a record that begins inside a connection (its login is older than the record), they follow the
// client's login, which is answered with a recorded login reply or the simulator's own.
// Once the connection's last recorded packet has played and the record goes on with another
// connection, this one closes after the gap the record shows before the next one began, and not
// before it has lived as long as the record's did, with a moment's grace (a second and a
// twentieth of that life): whether the server or the client ended it is not in the record, and a
// client that ended it itself does so again first.

#include "sim/frame_codec.h"
#include "sim/replay_script.h"

#include <QElapsedTimer>
#include <QObject>

#include <deque>
#include <functional>

class QTcpSocket;
class QTimer;

namespace xy::sim::detail {

struct ReplayContext {
    // The record's connection to play; null when the record has no more connections.
    const ReplayConnectionScript* script = nullptr;
    bool moreConnections = false; // the record goes on with another connection after this one
    qint64 gapToNextMs = 0;       // from this connection's last packet to the next one's start
    qint64 lifetimeMs = 0;        // from this connection's first packet to the next one's start
    // The answer to a zone login the record does not hold (a record that begins inside a
    // connection): a recorded login reply, or the simulator's own.
    QByteArray loginReply;
    std::function<void(const QString&)> log;
    std::function<void(const ParsedFrame&)> received; // each frame from the client
    std::function<void(const QByteArray&)> sent;      // each write to the client
};

class ReplayConnection : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPreface = 512;

    ReplayConnection(int id, QTcpSocket* socket, ReplayContext context, QObject* parent = nullptr);
    ~ReplayConnection() override;

    int Id() const { return m_id; }
    void Abort();

Q_SIGNALS:
    void Closed(int id);

private:
    void OnReadyRead();
    void TakePreface();
    void OnClientFrame(const ParsedFrame& frame);
    // The server packets after the recorded packet at index, timed from now.
    void PlayAfter(qsizetype index);
    void Queue(qsizetype index, qint64 dueMs, QByteArray bytes);
    void WriteDue();
    void Played(qsizetype index);
    void Log(const QString& line) const;

    struct Pending {
        qsizetype index = -1; // in the record's connection; -1 for an answer of the replay's own
        qint64 dueMs = 0;     // on m_clock
        QByteArray bytes;
    };

    const int m_id;
    QTcpSocket* m_socket;
    ReplayContext m_context;
    QElapsedTimer m_clock;
    QByteArray m_preface;
    bool m_prefaceDone = false;
    FrameReader m_reader;
    QList<bool> m_matched;
    qsizetype m_oldestUnmatched = 0;
    bool m_leadPlayed = false; // the first server packets of a record without its start
    QByteArray m_loginKey;     // the key the client's login carried: fills the record's masks
    std::deque<Pending> m_queue;
    QTimer* m_timer;
    QTimer* m_closeTimer;
};

} // namespace xy::sim::detail
