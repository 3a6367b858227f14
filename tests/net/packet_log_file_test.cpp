/*
 * Follows packets from PacketLog through its sink into a file on disk, checking the lines while
 * the file is open and after it is closed. It also checks that the login key held in the session
 * never reaches the file.
 */
#include "net/packet_codec.h"
#include "net/packet_log_file.h"
#include "net/session_values.h"
#include "net/zone_connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xy;

namespace {

// A file that cannot be opened reads as empty, so the checks on its contents fail instead of
// crashing.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PacketLogFile, LinesAreFlushedWhileOpenAndCompleteOnceClosed) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("packets.txt"));
    const Text key(128, 'C');
    SessionValues session;
    session.Replace({.loginKey = key,
                     .accountNumber = "1",
                     .sessionPrefix = "00000001",
                     .awardQueryTail = "&angel_uin=1&angel_key=" + key});
    {
        PacketLogFile file(path);
        ASSERT_TRUE(file.IsOpen());
        PacketLog packets(&session);
        packets.SetSink(&file);
        // The sink alone switches the log on; no view is open here.
        EXPECT_TRUE(packets.Enabled());
        packets.LogInbound("95270000000B00690000000100000000000000000102");
        file.Flush();
        // Readable by another program while the client still runs.
        EXPECT_TRUE(Contents(path).contains(" S->C 000B0069 PetBagList"));

        packets.LogOutbound(HexToBytes(ZoneLoginPacketText("00000001", "08BE", key)));
        for (int i = 0; i < 200; ++i)
            packets.LogInbound("95270000000B00040000000100000000000000000000");
        // The log holds just a pointer to the file, so it is detached before the file goes at the
        // end of the block.
        packets.SetSink(nullptr);
    } // closing writes what is queued
    const QList<QByteArray> lines = Contents(path).split('\n');
    // One bag packet, one login and 200 battle packets make 202 lines, so index 1 is the login and
    // index 201 the last packet.
    ASSERT_EQ(lines.size(), 203); // 202 lines and the empty text after the last newline
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_TRUE(lines[1].contains("C->S 00030001 ZoneLogin"));
    // The run of stars is as long as the key, 128 characters.
    EXPECT_TRUE(lines[1].contains(QByteArray(128, '*')));
    EXPECT_FALSE(Contents(path).contains(QByteArray::fromStdString(key)));
    EXPECT_TRUE(lines[201].contains("S->C 000B0004 BattleOver"));
}

TEST(PacketLogFile, AFileThatCannotBeCreatedTakesNoLines) {
    PacketLogFile file(QStringLiteral("/nonexistent-folder/x/packets.txt"));
    EXPECT_FALSE(file.IsOpen());
    // Both calls have to return quietly although there is nothing to write to.
    file.WriteLine("line");
    file.Flush();
}

} // namespace
