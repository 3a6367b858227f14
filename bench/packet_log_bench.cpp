// The cost of logging one packet: with nobody listening (window closed, no file), with the packet
// log window open (the model masks, names and keeps the packet) and with a --packet-log file (the
// line is also formatted and queued for the writer thread).

#include "net/packet_codec.h"
#include "net/packet_log.h"
#include "net/packet_log_file.h"
#include "net/session_values.h"

#include <QDir>

#include <benchmark/benchmark.h>

namespace {

// A battle turn as the server sends it: header and 60 bytes of body.
const xy::Text kTurn = "95270000000B00060001E24000000000000000"
                       "3C0102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F"
                       "202122232425262728292A2B2C2D2E2F303132333435363738393A3B3C";
// A pet bag list with GBK pet names.
xy::Text BagList() {
    xy::Text text = "95270000000B00690001E24000000000000001F0";
    for (int i = 0; i < 6; ++i) // code, level, name (GBK, 16 bytes), 60 bytes of figures
        text += "0000000100020003"
                "C4A7C1E9D0A1C1FA0000000000000000" +
                xy::Text(120, '0');
    return text;
}

void Configure(xy::SessionValues& session) {
    session.Replace({.loginKey = xy::Text(128, 'A'),
                     .accountNumber = "123456",
                     .sessionPrefix = "0001E240",
                     .awardQueryTail = "&angel_uin=123456&angel_key=keytext"});
}

const xy::Text& Packet(const benchmark::State& state) {
    static const xy::Text bag = BagList();
    return state.range(0) == 0 ? kTurn : bag;
}

void BM_PacketLogClosed(benchmark::State& state) {
    xy::SessionValues session;
    Configure(session);
    xy::PacketLog log(&session);
    const xy::Text& packet = Packet(state);
    for (auto _ : state)
        xy::LogInboundPacket(&log, packet);
}

void BM_PacketLogWindowOpen(benchmark::State& state) {
    xy::SessionValues session;
    Configure(session);
    xy::PacketLog log(&session);
    log.SetViewOpen(true);
    const xy::Text& packet = Packet(state);
    for (auto _ : state)
        xy::LogInboundPacket(&log, packet);
}

void BM_PacketLogWithFile(benchmark::State& state) {
    xy::SessionValues session;
    Configure(session);
    const QString path = QDir::temp().filePath(QStringLiteral("xy-packet-log-bench.txt"));
    {
        xy::PacketLogFile file(path);
        xy::PacketLog log(&session);
        log.SetSink(&file);
        const xy::Text& packet = Packet(state);
        for (auto _ : state)
            xy::LogInboundPacket(&log, packet);
        log.SetSink(nullptr);
    }
    QFile::remove(path);
}

} // namespace

// Argument 0: a 79-byte battle turn; 1: a pet bag list of about 0.5 KB with Chinese names.
BENCHMARK(BM_PacketLogClosed)->Arg(0)->Arg(1);
BENCHMARK(BM_PacketLogWindowOpen)->Arg(0)->Arg(1);
BENCHMARK(BM_PacketLogWithFile)->Arg(0)->Arg(1);
