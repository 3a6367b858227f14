/*
 * Reads a packet log into a script and checks the script against itself. The reported numbers are
 * copied first, so they are there even when a check fails. The packets are then tallied by sender,
 * and the tallies are compared with the script's own counts at the end. A failed check does not
 * stop the walk, so the last one to fail is reported.
 */
#include "replay_script_fuzz_entry.h"

#include "sim/replay_script.h"

#include <QByteArray>

namespace xy::fuzz {

ReplayScriptRun RunReplayScriptInput(const std::uint8_t* data, std::size_t size) {
    ReplayScriptRun run;
    const sim::ReplayScript script = sim::ReadReplayScript(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    run.connections = static_cast<int>(script.connections.size());
    run.serverPackets = script.serverPackets;
    run.unreadLines = script.unreadLines;
    int server = 0;
    int client = 0;
    for (qsizetype c = 0; c < script.connections.size(); ++c) {
        const sim::ReplayConnectionScript& connection = script.connections[c];
        if (connection.packets.isEmpty())
            run.failed = "an empty connection";
        // The first connection is exempt, since a log may begin in the middle of one.
        if (c > 0 && (!connection.hasStart || !connection.packets.front().preface))
            run.failed = "a connection after the first without its preface";
        for (const sim::ReplayPacket& packet : connection.packets) {
            (packet.fromClient ? client : server) += 1;
            if (packet.hex.isEmpty() || packet.hex.size() % 2 != 0)
                run.failed = "packet text of an odd length";
            // Two digits make one byte: the text "95270000" has 8 digits and must give 4 bytes.
            if (sim::ReplayBytes(packet.hex, "fill").size() != packet.hex.size() / 2)
                run.failed = "bytes that are not half the packet text";
        }
    }
    if (server != script.serverPackets || client != script.clientPackets)
        run.failed = "the counts disagree with the packets";
    return run;
}

} // namespace xy::fuzz
