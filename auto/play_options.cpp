/*
 * Turns the text of an options file into PlayOptions and back without losing the lines it does not
 * understand. Parse splits the text into Lines that remember where each value starts and ends,
 * then looks up the known keys in them. SetOptions rewrites the text between those two offsets
 * through SetValue, or inserts a line for a missing key. Text joins the lines again for Save, so
 * the offsets must stay true to the raw line after each change.
 */
#include "play_options.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>

#include <functional>

namespace xy {

using namespace Qt::StringLiterals;

namespace {

// A null list makes Report do nothing, so Parse can report without checking whether the caller
// wants the problems.
struct Problem {
    QStringList* list;
    void Report(const QString& section, const QString& key, const QString& value,
                const QString& fallback) const {
        if (list != nullptr)
            list->append(QStringLiteral("选项 [%1] %2 的值“%3”无效，使用默认值 %4")
                             .arg(section, key, value, fallback));
    }
};

// An empty text is refused like any unknown word: "enabled =" keeps the default and is reported,
// while a missing key is not.
std::optional<bool> ParseBool(const QString& text) {
    const QString value = text.toLower();
    if (value == u"true" || value == u"1" || value == u"yes" || value == u"on")
        return true;
    if (value == u"false" || value == u"0" || value == u"no" || value == u"off")
        return false;
    return std::nullopt;
}

// toInt also fails on an empty text and on a number too large for int, so both are refused rather
// than read as 0.
std::optional<int> ParseCount(const QString& text, int minimum) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < minimum)
        return std::nullopt;
    return value;
}

// The test is !(value >= 0) and not value < 0 because a NaN fails every comparison and would pass
// the second form. The largest value taken is 24 * 366 = 8784 hours.
std::optional<double> ParseHours(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Up to a year: enough for any night, and far from overflowing a millisecond count.
    if (!ok || !(value >= 0) || value > 24 * 366)
        return std::nullopt;
    return value;
}

// Empty: none; otherwise H:MM or HH:MM.
std::optional<std::optional<QTime>> ParseTimeOfDay(const QString& text) {
    // The outer optional says whether the text was understood, the inner one whether it holds a
    // time. "" gives a filled outer with an empty inner; "25:00" gives an empty outer, which Parse
    // reports.
    if (text.isEmpty())
        return std::optional<QTime>{};
    QTime time = QTime::fromString(text, QStringLiteral("H:mm"));
    if (!time.isValid())
        return std::nullopt;
    return std::optional<QTime>{time};
}

QString BoolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A value ends at a comment that starts it or follows a blank.
qsizetype ValueEnd(const QString& raw, qsizetype start) {
    // In "20 ; tries" the value ends at the semicolon, and the caller trims the blank before it;
    // in "a;b" the semicolon belongs to the value. The test i == start covers an empty value
    // directly followed by its comment.
    for (qsizetype i = start; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if ((c == u';' || c == u'#') && (i == start || raw[i - 1].isSpace()))
            return i;
    }
    return raw.size();
}

} // namespace

QString TimeOfDayText(const std::optional<QTime>& time) {
    return time ? time->toString(QStringLiteral("HH:mm")) : QString();
}

PlayOptionsFile PlayOptionsFile::Parse(const QString& text, QStringList* problems) {
    PlayOptionsFile file;
    QString section;
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Left in place, the byte order mark would keep a "[reconnect]" on the first line from being
    // seen as a section.
    if (normalized.startsWith(QChar(0xFEFF)))
        normalized.remove(0, 1);
    QStringList rows = normalized.split(u'\n');
    // Text ends each line with a newline, so the empty piece after the last one must go, or each
    // load and save would add a blank line.
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    for (const QString& raw : rows) {
        Line line{.raw = raw, .section = section, .key = {}};
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
            section = trimmed.mid(1, trimmed.size() - 2).trimmed().toLower();
            line.section = section;
        } else if (!trimmed.startsWith(u';') && !trimmed.startsWith(u'#')) {
            const qsizetype equals = raw.indexOf(u'=');
            if (equals > 0) {
                line.key = raw.left(equals).trimmed().toLower();
                qsizetype start = equals + 1;
                while (start < raw.size() && raw[start].isSpace())
                    ++start;
                qsizetype end = ValueEnd(raw, start);
                while (end > start && raw[end - 1].isSpace())
                    --end;
                // The offsets count in raw, not in trimmed. For "hours = 2 ; x" they are 8 and 9,
                // around the "2" alone.
                line.valueStart = start;
                line.valueEnd = end;
            }
        }
        file.m_lines.push_back(std::move(line));
    }

    // The first line of a key counts.
    const auto valueOf = [&file](const QString& sectionName,
                                 const QString& key) -> std::optional<QString> {
        for (const Line& line : file.m_lines)
            if (line.section == sectionName && line.key == key)
                return line.raw.mid(line.valueStart, line.valueEnd - line.valueStart);
        return std::nullopt;
    };
    const Problem problem{problems};
    PlayOptions& options = file.m_options;
    const PlayOptions defaults;
    // Reads one key: a present value that the parser refuses keeps the default.
    const auto read = [&](const QString& sectionName, const QString& key, const QString& fallback,
                          const std::function<bool(const QString&)>& apply) {
        // A missing key skips apply and reports nothing. On a refused value apply leaves the
        // option untouched, so it still holds its default.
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
    read(u"stop"_s, u"level"_s, QStringLiteral("0"), [&](const QString& v) {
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
        const auto parsed = ParseTimeOfDay(v);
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
    return file;
}

PlayOptionsFile PlayOptionsFile::Load(const QString& path, QStringList* problems) {
    QFile file(path);
    // No problem is reported here. The result has no lines, and SetOptions then builds the whole
    // text from nothing.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // An options file is a few hundred bytes; a huge one is no options file.
    constexpr qint64 kLimit = 1 << 20;
    return Parse(QString::fromUtf8(file.read(kLimit)), problems);
}

// Section and key must be lower case, as Parse stores them. With a key given twice the first line
// is changed, the same one that Parse reads.
void PlayOptionsFile::SetValue(const QString& section, const QString& key, const QString& value) {
    for (Line& line : m_lines) {
        if (line.section == section && line.key == key) {
            // A value written where a comment began (the value was empty) keeps a blank before
            // the comment, or the comment would be read as part of the value.
            const QString rest = line.raw.mid(line.valueEnd);
            const bool atComment = rest.startsWith(u';') || rest.startsWith(u'#');
            line.raw = line.raw.left(line.valueStart) + value +
                       (atComment && !value.isEmpty() ? u" "_s : QString()) + rest;
            // A later SetValue on this line cuts at valueEnd, so it must move with the new length.
            line.valueEnd = line.valueStart + value.size();
            return;
        }
    }
    // A missing key goes after the last line of its section; a missing section at the end.
    qsizetype after = -1;
    for (qsizetype i = 0; i < static_cast<qsizetype>(m_lines.size()); ++i) {
        const Line& line = m_lines[static_cast<std::size_t>(i)];
        // Blank lines do not count, so a new key lands before the blank line that separates its
        // section from the next.
        if (line.section == section && !line.raw.trimmed().isEmpty())
            after = i;
    }
    if (after < 0) {
        m_lines.push_back(
            {.raw = QStringLiteral("[%1]").arg(section), .section = section, .key = {}});
        after = static_cast<qsizetype>(m_lines.size()) - 1;
    }
    const QString prefix = key + QStringLiteral(" = ");
    Line added{.raw = prefix + value,
               .section = section,
               .key = key,
               .valueStart = prefix.size(),
               .valueEnd = prefix.size() + value.size()};
    m_lines.insert(m_lines.begin() + after + 1, std::move(added));
}

void PlayOptionsFile::SetOptions(const PlayOptions& options) {
    m_options = options;
    SetValue(u"reconnect"_s, u"enabled"_s, BoolText(options.reconnect.enabled));
    // Parse refuses a count below 1, so a 0 written here would come back as the default with a
    // problem line.
    SetValue(u"reconnect"_s, u"max_attempts"_s,
             QString::number(std::max(1, options.reconnect.maxAttempts)));
    SetValue(u"stop"_s, u"level"_s, QString::number(options.stop.level));
    SetValue(u"stop"_s, u"battles"_s, QString::number(options.stop.runs));
    // The shortest text that reads back as the same number: six digits would round 0.3333333.
    SetValue(u"stop"_s, u"hours"_s,
             QString::number(options.stop.hours, 'g', QLocale::FloatingPointShortest));
    // No time is written as an empty value, which ParseTimeOfDay reads back as none.
    SetValue(u"stop"_s, u"at"_s, TimeOfDayText(options.stop.at));
    SetValue(u"notify"_s, u"enabled"_s, BoolText(options.notify));
}

QString PlayOptionsFile::Text() const {
    QString text;
    for (const Line& line : m_lines)
        text += line.raw + u'\n';
    return text;
}

bool PlayOptionsFile::Save(const QString& path) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = Text().toUtf8();
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    // The bytes went to a temporary file until now; commit puts it in the old file's place.
    return file.commit();
}

} // namespace xy
