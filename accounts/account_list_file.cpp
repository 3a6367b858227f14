#include "account_list_file.h"

#include "util/ini_lines.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace xy::accounts {

namespace {

// The name of a "[name]" line; empty for every other line.
QString SectionOf(const QString& line) {
    const ini::Line read = ini::ReadLine(line.toUtf8(), ini::AccountListSyntax(), false);
    return read.kind == ini::Line::Kind::Section ? read.section : QString();
}

// The key of a "key=value" line; empty for comments and lines that are not keys.
QString KeyOf(const QString& line) {
    const ini::Line read = ini::ReadLine(line.toUtf8(), ini::AccountListSyntax(), false);
    const bool key = read.kind == ini::Line::Kind::Entry || read.kind == ini::Line::Kind::Unclosed;
    return key ? read.key : QString();
}

bool IsAscii(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QString IniValueText(const QString& value) {
    QString text;
    // A leading @ would be taken for a typed value.
    if (value.startsWith(u'@'))
        text += u'@';
    for (const QChar c : value) {
        switch (c.unicode()) {
        case u'\\':
            text += u"\\\\"_s;
            break;
        case u'"':
            text += u"\\\""_s;
            break;
        case u'\n':
            text += u"\\n"_s;
            break;
        case u'\r':
            text += u"\\r"_s;
            break;
        case u'\t':
            text += u"\\t"_s;
            break;
        default:
            if (c.unicode() < 0x20)
                text += u"\\x"_s + QString::number(c.unicode(), 16).rightJustified(4, u'0');
            else
                text += c;
        }
    }
    // Plain words stay as they are; anything else is quoted, so that commas, semicolons and
    // spaces at its ends are part of it.
    const bool plain = !value.isEmpty() && std::all_of(value.cbegin(), value.cend(), [](QChar c) {
        return c.isLetterOrNumber() || QStringView(u"/._-+:").contains(c);
    });
    return plain && IsAscii(value) ? text : u'"' + text + u'"';
}

QString RewriteIni(const QString& oldText, const QList<IniSection>& sections,
                   bool (*owned)(const QString& section, const QString& key)) {
    QStringList lines = oldText.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QList<bool> written(sections.size(), false);
    const auto indexOf = [&](const QString& name) -> qsizetype {
        for (qsizetype i = 0; i < sections.size(); ++i) {
            if (sections[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    };
    const auto block = [&](qsizetype index) {
        QStringList out;
        for (const auto& [key, value] : sections[index].values)
            out.append(key + u'=' + IniValueText(value));
        written[index] = true;
        return out;
    };

    QStringList out;
    QString section = u"General"_s;
    // A section's values go where its first owned key stood, or at its end.
    const auto leaveSection = [&] {
        const qsizetype index = indexOf(section);
        if (index < 0 || written[index] || sections[index].values.isEmpty())
            return;
        // Before the blank lines that part it from the next section.
        qsizetype at = out.size();
        while (at > 0 && out[at - 1].trimmed().isEmpty())
            --at;
        const QStringList values = block(index);
        for (qsizetype i = 0; i < values.size(); ++i)
            out.insert(at + i, values[i]);
    };
    for (const QString& line : lines) {
        const QString header = SectionOf(line);
        if (!header.isEmpty()) {
            leaveSection();
            section = header;
            out.append(line);
            continue;
        }
        const QString key = KeyOf(line);
        if (key.isEmpty() || !owned(section, key)) {
            out.append(line);
            continue;
        }
        const qsizetype index = indexOf(section);
        if (index >= 0 && !written[index])
            out.append(block(index));
    }
    leaveSection();
    for (qsizetype i = 0; i < sections.size(); ++i) {
        if (written[i] || sections[i].values.isEmpty())
            continue;
        if (!out.isEmpty() && !out.last().trimmed().isEmpty())
            out.append(QString());
        out.append(u'[' + sections[i].name + u']');
        out.append(block(i));
    }
    return out.join(u'\n') + u'\n';
}

} // namespace xy::accounts
