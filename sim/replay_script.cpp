/*
 * Turns recorded packet log text into connections of timed packets, and packet text back into
 * bytes. ReadReplayBundle() picks the source (folder, zip or plain file) and hands its text to
 * ReadReplayScript(), which runs ReadLine() over each line that is not blank. The lines must be
 * read in order, because the day offset and the last time carry over from one to the next.
 * ReplayBytes() is a separate, later step, so the masks stay in the stored text until the caller
 * has something to fill them with.
 */
#include "sim/replay_script.h"

#include "net/packet_line.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <memory>
#include <string_view>

namespace xy::sim {

namespace {

constexpr qint64 kDayMs = 24LL * 3600 * 1000;
constexpr char kPacketLogName[] = "packets.log";
// A bundle's packet log is at most a few MB; what is beyond this is not read.
constexpr zip_uint64_t kMostBytes = 64ULL * 1024 * 1024;

// Takes exactly twelve characters. For example 21:16:31.262 gives ((21 * 60 + 16) * 60 + 31) *
// 1000 + 262 = 76591262.
std::optional<qint64> TimeOfDayMs(const QByteArray& text) {
    if (text.size() != 12 || text[2] != ':' || text[5] != ':' || text[8] != '.')
        return std::nullopt;
    bool okH = false, okM = false, okS = false, okMs = false;
    const int h = text.mid(0, 2).toInt(&okH), m = text.mid(3, 2).toInt(&okM),
              s = text.mid(6, 2).toInt(&okS), ms = text.mid(9, 3).toInt(&okMs);
    if (!okH || !okM || !okS || !okMs || h > 23 || m > 59 || s > 59)
        return std::nullopt;
    return ((h * 60LL + m) * 60 + s) * 1000 + ms;
}

// An odd length is refused because ReplayBytes() reads the text two characters at a time.
bool IsPacketText(const QByteArray& hex) {
    if (hex.isEmpty() || hex.size() % 2 != 0)
        return false;
    for (const char c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') ||
              c == '*'))
            return false;
    return true;
}

// "time direction code name length hex [ | text]": the fields up to the hex have no spaces.
std::optional<ReplayPacket> ReadLine(const QByteArray& line, qint64* dayStart, qint64* last) {
    // simplified() folds runs of blanks and drops a trailing CR, so padded columns still split
    // into single fields.
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 6)
        return std::nullopt;
    const std::optional<qint64> time = TimeOfDayMs(fields[0]);
    const bool fromClient = fields[1] == "C->S";
    if (!time || (!fromClient && fields[1] != "S->C") || !IsPacketText(fields[5]))
        return std::nullopt;
    qint64 at = *dayStart + *time;
    // Only a step back of more than half a day counts as midnight; a smaller one is kept as a line
    // logged slightly out of order. After 23:59:59 (86399000), 00:00:01 (1000) lies below 43199000
    // and becomes 86401000. A last of -1 means no line has been read yet.
    if (*last >= 0 && at < *last - kDayMs / 2) { // midnight passed
        *dayStart += kDayMs;
        at += kDayMs;
    }
    *last = at;
    ReplayPacket packet;
    packet.fromClient = fromClient;
    packet.atMs = at;
    packet.hex = fields[5].toUpper();
    const std::string_view view(packet.hex.constData(), packet.hex.size());
    packet.command = PacketCommand(view);
    packet.preface = fromClient && PacketName(view) == "GatewayPreface";
    return packet;
}

// Reads bytes 8 to 11 of the packet, so 0001E240 gives 123456. A masked character makes the
// conversion fail and gives 0, which the caller takes as no account.
std::uint32_t PrefixOf(const QByteArray& hex) {
    bool ok = false;
    const std::uint32_t prefix = hex.mid(16, 8).toUInt(&ok, 16);
    return ok ? prefix : 0;
}

std::optional<QByteArray> ReadZipEntry(const QString& path, QString* error) {
    int code = 0;
    // The archive is declared before the entry's handle, so the handle is closed first.
    // zip_discard fits here because nothing is ever written back.
    std::unique_ptr<zip_t, decltype(&zip_discard)> archive(
        zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code), &zip_discard);
    if (!archive) {
        zip_error_t why;
        zip_error_init_with_code(&why, code);
        *error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(zip_error_strerror(&why)));
        zip_error_fini(&why);
        return std::nullopt;
    }
    zip_stat_t info;
    zip_stat_init(&info);
    if (zip_stat(archive.get(), kPacketLogName, 0, &info) != 0 || !(info.valid & ZIP_STAT_SIZE)) {
        *error = QStringLiteral("%1 holds no %2").arg(path, QLatin1String(kPacketLogName));
        return std::nullopt;
    }
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> file(
        zip_fopen(archive.get(), kPacketLogName, 0), &zip_fclose);
    // A longer entry is cut at the limit, not refused, so its last line may be incomplete. Fewer
    // bytes than asked for count as a failure below.
    const zip_uint64_t size = std::min(info.size, kMostBytes);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    if (!file || zip_fread(file.get(), bytes.data(), size) != static_cast<zip_int64_t>(size)) {
        *error = QStringLiteral("%1: %2 cannot be read").arg(path, QLatin1String(kPacketLogName));
        return std::nullopt;
    }
    return bytes;
}

std::optional<QByteArray> ReadPlainFile(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return file.read(static_cast<qint64>(kMostBytes));
}

} // namespace

ReplayScript ReadReplayScript(const QByteArray& packetLogText) {
    ReplayScript script;
    qint64 dayStart = 0;
    qint64 last = -1;
    qint64 first = -1;
    for (const QByteArray& line : packetLogText.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        // A line that cannot be read leaves dayStart and last as they were, so it cannot shift the
        // times after it.
        std::optional<ReplayPacket> packet = ReadLine(line, &dayStart, &last);
        if (!packet) {
            ++script.unreadLines;
            continue;
        }
        if (first < 0)
            first = packet->atMs;
        // Times count from the first readable line; a later line stamped slightly before it gets a
        // negative time.
        packet->atMs -= first;
        if (packet->preface || script.connections.isEmpty()) {
            script.connections.append(ReplayConnectionScript{});
            script.connections.back().hasStart = packet->preface;
        }
        if (packet->fromClient) {
            ++script.clientPackets;
        } else {
            ++script.serverPackets;
            // The first server packet with a command and a prefix other than zero settles the
            // account; later ones do not change it.
            if (script.account.isEmpty() && packet->command != 0)
                if (const std::uint32_t prefix = PrefixOf(packet->hex))
                    script.account = QString::number(prefix);
        }
        script.connections.back().packets.append(*packet);
    }
    return script;
}

std::optional<ReplayScript> ReadReplayBundle(const QString& path, QString* error) {
    const QFileInfo info(path);
    std::optional<QByteArray> text;
    if (info.isDir())
        text = ReadPlainFile(QDir(path).filePath(QLatin1String(kPacketLogName)), error);
    else if (QFile file(path); file.open(QIODevice::ReadOnly) && file.read(4) == "PK\x03\x04")
        text = ReadZipEntry(path, error);
    else
        text = ReadPlainFile(path, error);
    if (!text)
        return std::nullopt;
    ReplayScript script = ReadReplayScript(*text);
    if (script.serverPackets == 0) {
        *error = QStringLiteral("%1: the packet log holds no packet from the server").arg(path);
        return std::nullopt;
    }
    return script;
}

// The result has half as many bytes as the text has characters. With 12****34, a fill of AB CD
// gives 12 AB CD 34, and a fill of any other length gives 12 00 00 34.
QByteArray ReplayBytes(const QByteArray& hex, const QByteArray& fill) {
    QByteArray bytes;
    bytes.reserve(hex.size() / 2);
    qsizetype i = 0;
    while (i + 1 < hex.size()) {
        if (hex[i] != '*' && hex[i + 1] != '*') {
            bytes.append(static_cast<char>(QByteArray::fromHex(hex.mid(i, 2)).at(0)));
            i += 2;
            continue;
        }
        // A pair with just one masked character belongs to the run too, since half a byte cannot
        // be kept.
        qsizetype end = i;
        while (end + 1 < hex.size() && (hex[end] == '*' || hex[end + 1] == '*'))
            end += 2;
        const qsizetype count = (end - i) / 2;
        bytes.append(fill.size() == count ? fill : QByteArray(count, '\0'));
        i = end;
    }
    return bytes;
}

} // namespace xy::sim
