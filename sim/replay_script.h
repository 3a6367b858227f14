#pragma once

// What a replay plays back: the packet log of a diagnostics bundle (or a --packet-log file) read
// into the zone connections it shows, each a list of packets in the order they were logged. A
// connection begins where the client sent its gateway preface; the packets logged before the
// first preface (a log that begins inside a connection) are a connection of their own, without
// its start.
//
//   QString error;
//   const std::optional<ReplayScript> script = ReadReplayBundle("bundle.zip", &error);

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace xy::sim {

struct ReplayPacket {
    bool fromClient = false;
    bool preface = false;      // the client's gateway preface
    qint64 atMs = 0;           // milliseconds from the log's first line (midnight passed counts on)
    std::uint32_t command = 0; // 0 for bytes that start no packet
    QByteArray hex;            // upper-case packet text; a masked character is '*'
};

struct ReplayConnectionScript {
    QList<ReplayPacket> packets;
    bool hasStart = false; // begins with the client's gateway preface
};

struct ReplayScript {
    QList<ReplayConnectionScript> connections;
    // The account the server's packets carry (decimal), empty when none does.
    QString account;
    int serverPackets = 0;
    int clientPackets = 0;
    int unreadLines = 0; // lines that are no packet line
};

// Reads packet log lines ("21:16:31.262 S->C 00030001 ZoneLogin 128 9527…  | text").
ReplayScript ReadReplayScript(const QByteArray& packetLogText);

// The packet log of a bundle: a zip holding packets.log, a folder holding it, or a packet log
// file itself. Nothing, with the reason, when none can be read or it holds no packet.
std::optional<ReplayScript> ReadReplayBundle(const QString& path, QString* error);

// The bytes of packet text. A run of masked bytes as long as fill takes fill's bytes (the secret
// it hid, when the replay knows it); any other masked byte is zero.
QByteArray ReplayBytes(const QByteArray& hex, const QByteArray& fill = {});

} // namespace xy::sim
