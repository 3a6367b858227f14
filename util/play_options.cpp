/*
 * Reads and edits an INI text as a list of raw byte lines, each with its section, its key and the
 * byte range of its value. FromBytes builds that list first and then looks keys up in it to fill
 * the typed options, so parsing changes no line. SetValue splices new bytes into a line or inserts
 * one, and Bytes joins the lines again for Save. The typed options and the lines are separate
 * state: SetOptions updates both, while SetValue and RemoveSection touch only the lines.
 */
#include "play_options.h"

#include "util/file_replace.h"
#include "util/ini_lines.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <functional>

namespace xy {

using namespace Qt::StringLiterals;

namespace {

// Carries the caller's list, which may be null: Report then does nothing, so the parsing code
// needs no check of its own.
struct Problem {
    QStringList* list;
    void Report(const QString& section, const QString& key, const QString& value,
                const QString& fallback) const {
        if (list != nullptr)
            list->append(QStringLiteral("选项 [%1] %2 的值“%3”无效，使用默认值 %4")
                             .arg(section, key, value, fallback));
    }
};

// toInt fails on text that is no whole number and on one that overflows an int, so "1.5" and
// "99999999999" give nothing, as does "0" with a minimum of 1.
std::optional<int> ParseCount(const QString& text, int minimum) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < minimum)
        return std::nullopt;
    return value;
}

std::optional<double> ParseHours(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Up to a year: enough for any night, and far from overflowing a millisecond count.
    if (!ok || !(value >= 0) || value > StopConditions::kHoursLimit)
        return std::nullopt;
    return value;
}

// Empty: none; otherwise H:MM or HH:MM.
std::optional<std::optional<QTime>> ParseOptionalTimeOfDay(const QString& text) {
    // The outer optional tells whether the text was valid, the inner one whether it names a time.
    // Empty text is therefore a valid answer without a time, unlike text that cannot be parsed.
    if (text.isEmpty())
        return std::optional<QTime>{};
    const std::optional<QTime> time = ParseTimeOfDay(text);
    if (!time)
        return std::nullopt;
    return std::optional<QTime>{time};
}

QString BoolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

std::optional<bool> ParseBool(const QString& text) {
    const QString value = text.toLower();
    if (value == u"true" || value == u"1" || value == u"yes" || value == u"on")
        return true;
    if (value == u"false" || value == u"0" || value == u"no" || value == u"off")
        return false;
    // Empty text ends here too, so a yes-or-no key with an empty value is reported and keeps its
    // default.
    return std::nullopt;
}

PlayOptionsFile PlayOptionsFile::FromBytes(const QByteArray& bytes, QStringList* problems) {
    PlayOptionsFile file;
    QString section;
    QList<QByteArray> rows = bytes.split('\n');
    // split gives one piece more than there are newlines, so the empty piece after a final newline
    // is dropped and kept as a flag: "a\nb\n" and "a\nb" both give two lines. Empty input gives no
    // lines and counts as ending in a newline, so lines added later end in one.
    file.m_endsWithNewline = bytes.isEmpty() || bytes.endsWith('\n');
    if (file.m_endsWithNewline)
        rows.removeLast();
    // The first line alone decides the ending of lines added later. Existing lines keep their own
    // "\r" in raw, so a file with mixed ends stays mixed.
    if (!rows.isEmpty() && rows.first().endsWith('\r'))
        file.m_newLineEnd = "\r";
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const QByteArray& raw = rows[row];
        Line line{.raw = raw, .section = section, .key = {}};
        // Byte order marks are no part of the first line's text: some editors add one at every
        // save, and a trip through a QString drops one.
        const ini::Line read = ini::ReadLine(raw, ini::OptionsSyntax(), row == 0);
        if (read.kind == ini::Line::Kind::Section) {
            // A header line belongs to the section it opens, so RemoveSection takes it out with
            // the entries, and SetValue can find a section that has no entries yet. Lines before
            // the first header keep an empty section name.
            section = read.section.toLower();
            line.section = section;
        } else if (read.kind == ini::Line::Kind::Entry || read.kind == ini::Line::Kind::Unclosed) {
            // Lookups compare names exactly, so lower-casing here is what makes them ignore the
            // case used in the file. An Unclosed line is stored like an Entry and can be found and
            // rewritten in the same way.
            line.key = read.key.toLower();
            line.valueStart = read.valueStart;
            line.valueEnd = read.valueEnd;
        }
        file.m_lines.push_back(std::move(line));
    }

    // The first line of a key counts.
    const auto valueOf = [&file](const QString& sectionName,
                                 const QString& key) -> std::optional<QString> {
        // With "level = 5" followed by "level = 7" in [stop] the result is 5. Value and SetValue
        // stop at the same line, so reading and writing agree. Two blocks with the same header
        // count as one section.
        for (const Line& line : file.m_lines)
            if (line.section == sectionName && line.key == key)
                return QString::fromUtf8(
                    line.raw.mid(line.valueStart, line.valueEnd - line.valueStart));
        return std::nullopt;
    };
    const Problem problem{problems};
    PlayOptions& options = file.m_options;
    // Serves only the fallback text of the messages: options already starts out with the same
    // defaults, so leaving a field alone is enough to keep one.
    const PlayOptions defaults;
    // Reads one key: a present value that the parser refuses keeps the default.
    const auto read = [&](const QString& sectionName, const QString& key, const QString& fallback,
                          const std::function<bool(const QString&)>& apply) {
        // A missing key is passed over in silence. The apply function must store a value only when
        // it accepts it, because its false result reports that the default is in use.
        if (const auto value = valueOf(sectionName, key); value && !apply(*value))
            problem.Report(sectionName, key, *value, fallback);
    };
    read(u"reconnect"_s, u"enabled"_s, BoolText(defaults.reconnect.enabled), [&](const QString& v) {
        const auto parsed = ParseBool(v);
        if (parsed)
            options.reconnect.enabled = *parsed;
        return parsed.has_value();
    });
    read(u"reconnect"_s, u"max_attempts"_s, QString::number(defaults.reconnect.maxAttempts),
         [&](const QString& v) {
             const auto parsed = ParseCount(v, 1);
             if (parsed)
                 options.reconnect.maxAttempts = *parsed;
             return parsed.has_value();
         });
    read(u"reconnect"_s, u"max_wait_minutes"_s, QString::number(defaults.reconnect.maxWaitMinutes),
         [&](const QString& v) {
             const auto parsed = ParseCount(v, 1);
             // The limit is 366 * 24 * 60 = 527040 minutes. A larger number in the file is refused
             // and the default stays; it is not cut down to the limit.
             const bool taken = parsed && *parsed <= ReconnectOptions::kMaxWaitMinutesLimit;
             if (taken)
                 options.reconnect.maxWaitMinutes = *parsed;
             return taken;
         });
    read(u"stop"_s, u"level"_s, QStringLiteral("0"), [&](const QString& v) {
        // Zero is accepted for the stop conditions because it switches them off, whereas attempts
        // and waiting minutes start at 1.
        const auto parsed = ParseCount(v, 0);
        if (parsed)
            options.stop.level = *parsed;
        return parsed.has_value();
    });
    read(u"stop"_s, u"battles"_s, QStringLiteral("0"), [&](const QString& v) {
        const auto parsed = ParseCount(v, 0);
        if (parsed)
            options.stop.runs = *parsed;
        return parsed.has_value();
    });
    read(u"stop"_s, u"hours"_s, QStringLiteral("0"), [&](const QString& v) {
        const auto parsed = ParseHours(v);
        if (parsed)
            options.stop.hours = *parsed;
        return parsed.has_value();
    });
    read(u"stop"_s, u"at"_s, QStringLiteral("（无）"), [&](const QString& v) {
        const auto parsed = ParseOptionalTimeOfDay(v);
        // This assigns the inner optional, so an empty value clears the time and still counts as
        // accepted.
        if (parsed)
            options.stop.at = *parsed;
        return parsed.has_value();
    });
    read(u"notify"_s, u"enabled"_s, BoolText(defaults.notify), [&](const QString& v) {
        const auto parsed = ParseBool(v);
        if (parsed)
            options.notify = *parsed;
        return parsed.has_value();
    });
    read(u"sign_in"_s, u"remember"_s, BoolText(defaults.rememberSignIn), [&](const QString& v) {
        const auto parsed = ParseBool(v);
        if (parsed)
            options.rememberSignIn = *parsed;
        return parsed.has_value();
    });
    return file;
}

PlayOptionsFile PlayOptionsFile::Load(const QString& path, QStringList* problems) {
    const QFileInfo info(path);
    // The default object has no lines and counts as complete, so it can be filled by SetOptions
    // and saved as a new file.
    if (!info.exists())
        return {};
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        if (problems != nullptr)
            problems->append(
                info.isDir()
                    ? QStringLiteral("选项文件 %1 是一个文件夹，使用默认选项").arg(info.fileName())
                    : QStringLiteral("选项文件 %1 无法读取，使用默认选项").arg(info.fileName()));
        return {};
    }
    // The limit is 1 << 20 = 1048576 bytes. A file of exactly that size is at its end after this
    // read and counts as whole; one byte more does not.
    PlayOptionsFile loaded = FromBytes(file.read(kReadLimit), problems);
    // A huge file is no options file: what was read counts, and it is never saved over.
    if (!file.atEnd()) {
        loaded.m_complete = false;
        if (problems != nullptr)
            problems->append(QStringLiteral("选项文件 %1 超过 1 MiB，只读取了开头，不会保存")
                                 .arg(info.fileName()));
    }
    return loaded;
}

// section and key must be given in lower case, as the lines store them; another spelling would
// miss the existing line and add a second one.
void PlayOptionsFile::SetValue(const QString& section, const QString& key, const QString& value) {
    for (Line& line : m_lines) {
        if (line.section == section && line.key == key) {
            const QByteArray bytes = value.toUtf8();
            // An unchanged value leaves its line as it was, byte for byte.
            if (line.raw.mid(line.valueStart, line.valueEnd - line.valueStart) == bytes)
                return;
            // A value written where a comment began (the value was empty) keeps a blank before
            // the comment, or the comment would be read as part of the value.
            const QByteArray rest = line.raw.mid(line.valueEnd);
            const bool atComment = rest.startsWith(';') || rest.startsWith('#');
            const QByteArray written = bytes + (atComment && !bytes.isEmpty() ? " " : "");
            // Only the value's range is replaced: the spacing around "=", a trailing comment and a
            // "\r" are carried over as they were.
            line.raw = line.raw.left(line.valueStart) + written + rest;
            // The range takes in a blank added before a comment, so the next SetValue replaces
            // that blank instead of adding another. With "22:30" before "; note" the range is 6
            // bytes long.
            line.valueEnd = line.valueStart + written.size();
            return;
        }
    }
    // A missing key goes after the last line of its section; a missing section at the end.
    qsizetype after = -1;
    for (qsizetype i = 0; i < static_cast<qsizetype>(m_lines.size()); ++i) {
        const Line& line = m_lines[static_cast<std::size_t>(i)];
        // Blank lines do not count, so a new key lands above the gap before the next header. For
        // the lines "[stop]", "level = 0", "", "[notify]" this leaves after at 1, and the key is
        // inserted at index 2.
        if (line.section == section && !line.raw.trimmed().isEmpty())
            after = i;
    }
    // The new header becomes the last line and after its index, so the insert below serves both
    // cases.
    if (after < 0) {
        m_lines.push_back(
            {.raw = "[" + section.toUtf8() + "]" + m_newLineEnd, .section = section, .key = {}});
        after = static_cast<qsizetype>(m_lines.size()) - 1;
    }
    const QByteArray prefix = key.toUtf8() + " = ";
    // Nothing parses the new line again, so its range is worked out here: "hours = " has 8 bytes,
    // so "1.5" runs from 8 to 11, short of any "\r".
    Line added{.raw = prefix + value.toUtf8() + m_newLineEnd,
               .section = section,
               .key = key,
               .valueStart = prefix.size(),
               .valueEnd = prefix.size() + value.toUtf8().size()};
    m_lines.insert(m_lines.begin() + after + 1, std::move(added));
}

std::optional<QString> PlayOptionsFile::Value(const QString& section, const QString& key) const {
    // A key with an empty value gives an empty string, and only a missing key gives nothing.
    for (const Line& line : m_lines)
        if (line.section == section && line.key == key)
            return QString::fromUtf8(
                line.raw.mid(line.valueStart, line.valueEnd - line.valueStart));
    return std::nullopt;
}

QStringList PlayOptionsFile::Sections() const {
    QStringList sections;
    // A section split over several blocks is listed once, and one that consists of its header
    // alone is listed too.
    for (const Line& line : m_lines)
        if (!line.section.isEmpty() && !sections.contains(line.section))
            sections.append(line.section);
    return sections;
}

void PlayOptionsFile::RemoveSection(const QString& section) {
    // Comments and blank lines below the header carry its section name, so they go as well, in
    // every block of that name.
    std::erase_if(m_lines, [&section](const Line& line) { return line.section == section; });
}

void PlayOptionsFile::SetOptions(const PlayOptions& options) {
    m_options = options;
    // SetValue compares bytes, not meanings, so a file that says "yes" or "ON" gets "true" here.
    SetValue(u"reconnect"_s, u"enabled"_s, BoolText(options.reconnect.enabled));
    // Numbers are held to the range FromBytes accepts, or the next load would refuse them: 0
    // attempts is written as 1, and a wait of 600000 minutes as 527040.
    SetValue(u"reconnect"_s, u"max_attempts"_s,
             QString::number(std::max(1, options.reconnect.maxAttempts)));
    SetValue(u"reconnect"_s, u"max_wait_minutes"_s,
             QString::number(std::clamp(options.reconnect.maxWaitMinutes, 1,
                                        ReconnectOptions::kMaxWaitMinutesLimit)));
    SetValue(u"stop"_s, u"level"_s, QString::number(options.stop.level));
    SetValue(u"stop"_s, u"battles"_s, QString::number(options.stop.runs));
    // The shortest text that reads back as the same number: six digits would round 0.3333333.
    SetValue(u"stop"_s, u"hours"_s,
             QString::number(options.stop.hours, 'g', QLocale::FloatingPointShortest));
    SetValue(u"stop"_s, u"at"_s, TimeOfDayText(options.stop.at));
    SetValue(u"notify"_s, u"enabled"_s, BoolText(options.notify));
    SetValue(u"sign_in"_s, u"remember"_s, BoolText(options.rememberSignIn));
}

QByteArray PlayOptionsFile::Bytes() const {
    QByteArray bytes;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        bytes += m_lines[i].raw;
        // The last line gets a newline only if the file had one, so a fully read file without
        // changes comes back byte for byte.
        if (i + 1 < m_lines.size() || m_endsWithNewline)
            bytes += '\n';
    }
    return bytes;
}

bool PlayOptionsFile::Save(const QString& path, QString* reason) const {
    const auto refuse = [reason](const QString& why) {
        if (reason != nullptr)
            *reason = why;
        return false;
    };
    const QFileInfo old(path);
    if (!m_complete)
        return refuse(QStringLiteral("文件超过 1 MiB，没有完整读取，保存会丢掉其余内容"));
    // Read by permission bits, not by a try: the superuser may write anything.
    const QFileDevice::Permissions permissions = old.permissions();
    if (old.exists() && !(permissions & QFileDevice::WriteOwner))
        return refuse(QStringLiteral("文件是只读的"));
    if (!ReplaceFileContent(path, Bytes()))
        return refuse(QStringLiteral("无法写入"));
    // QFileInfo caches its answers, so exists() still speaks of the time before the write. A newly
    // created file therefore keeps the permissions it was made with.
    if (old.exists())
        QFile::setPermissions(path, permissions);
    return true;
}

} // namespace xy
