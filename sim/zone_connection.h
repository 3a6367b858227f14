#pragma once

// One zone connection's transport: reads the gateway preface, then frames (buffering partial ones,
// skipping malformed bytes), hands each frame to the rules, and writes the answers one TCP write at
// a time with a pause between two writes, so that the client sees each write as its own arrival.

#include "sim/frame_codec.h"
#include "sim/zone_rules.h"

#include <QObject>

#include <deque>

class QTcpSocket;
class QTimer;

namespace xy::sim::detail {

class Record;
} // namespace xy::sim::detail

namespace xy::sim {
class PauseFigures;
}

namespace xy::sim::detail {

// What a connection needs from the simulator around it.
struct ZoneContext {
    ZoneRules* rules = nullptr;
    Record* record = nullptr;
    PauseFigures* pauses = nullptr; // fed with each frame of a logged-in connection
    std::function<void(const QString&)> log;
    std::function<void(const ZoneFrame&, Outgoing&)> hook; // the scripted change, may be empty
    std::function<void(const ZoneFrame&)> received;        // after a frame is recorded
    std::uint16_t zonePort = 0;
    int writeGapMs = 40;
    bool joinWrites = false; // an answer's writes go out as one write
    int splitWritesInto = 0; // >0: each write goes out in pieces of this many bytes
    static constexpr int kPieceGapMs = 1;
};

// What the record keeps of a frame received and of a write sent.
ZoneFrame RecordedFrame(const ParsedFrame& parsed, int connection, Clock::time_point received);
ZoneWrite RecordedWrite(const QByteArray& bytes, int connection, Clock::time_point sent);

class ZoneConnection : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxPreface = 512;
    static constexpr int kStaleFrameMs = 1500; // an incomplete frame older than this is dropped

    ZoneConnection(int id, QTcpSocket* socket, const ZoneContext& context,
                   QObject* parent = nullptr);
    ~ZoneConnection() override;

    int Id() const { return m_session.connection; }
    bool IsOpen() const;
    bool LoggedIn() const { return m_session.loggedIn; }
    std::uint32_t Account() const { return m_session.account; }

    // Queues writes: the first after delayMs, each next one gapMs after the one before.
    void QueueWrites(const QList<QByteArray>& writes, int delayMs, int gapMs);
    void Close();
    // Closes at once without waiting for queued writes (shutdown).
    void Abort();

Q_SIGNALS:
    void Closed(int id);

private:
    void OnReadyRead();
    void TakePreface();
    void TakeFrames();
    // receivedAt: when the read that completed the frame began.
    void Handle(const ParsedFrame& parsed, Clock::time_point receivedAt);
    QList<QByteArray> ShapeWrites(const QList<QByteArray>& writes) const;
    void ReportProblems();
    void WriteDue();

    struct Pending {
        QByteArray bytes;
        int waitMs = 0; // pause before this write, from the previous one
    };

    ZoneContext m_context;
    QTcpSocket* m_socket;
    ZoneSession m_session;
    QByteArray m_preface;
    bool m_prefaceDone = false;
    FrameReader m_reader;
    std::deque<Pending> m_queue;
    QTimer* m_writeTimer;
    QTimer* m_staleTimer;
    Clock::time_point m_lastWrite{};
    bool m_closing = false;
};

} // namespace xy::sim::detail
