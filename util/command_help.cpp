/*
 * Builds the text a command-line program prints about itself: help, usage errors and version.
 * HelpText and UsageErrorText share UsageLine, so both show the same usage. Option names and
 * explanations are aligned by terminal columns instead of characters, because Chinese characters
 * take two columns. HelpOptionsOf turns Qt's option definitions into the entries that HelpText
 * prints, and ParseProblem words a parser's refusal for UsageErrorText. The functions return
 * strings and print nothing themselves.
 */
#include "command_help.h"

#include <QCommandLineParser>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace xy {

namespace {

// The options' texts start in one column, at least two blanks after the longest name.
constexpr qsizetype kIndent = 2;
constexpr qsizetype kGap = 2;

// A text already wider than the column gets no blanks; the max keeps the count from going
// negative.
QString Padded(const QString& text, qsizetype width) {
    return text + QString(std::max<qsizetype>(0, width - TerminalWidth(text)), u' ');
}

} // namespace

// Adds up columns per UTF-16 unit: "a选" gives 1 + 2 = 3.
int TerminalWidth(const QString& text) {
    int width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                          (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                          (u >= 0xFFE0 && u <= 0xFFE6);
        // A character outside the basic plane is two units; the low half adds 0, so the pair
        // counts once.
        width += c.isLowSurrogate() ? 0 : (wide ? 2 : 1);
    }
    return width;
}

// Trimming drops the blank left behind when the program takes no arguments.
QString UsageLine(const CommandHelp& help) {
    return u"用法：%1 %2"_s.arg(help.program, help.arguments).trimmed();
}

QString HelpText(const CommandHelp& help) {
    QString text = UsageLine(help) + u'\n';
    if (!help.description.isEmpty())
        text += help.description + u'\n';
    if (!help.options.isEmpty()) {
        // The widest name must be known before the first line is written, hence two passes over
        // the options.
        qsizetype width = 0;
        for (const auto& option : help.options)
            width = std::max<qsizetype>(width, TerminalWidth(option.names));
        // Continuation lines start under the first line's text: with "-h, --help" as the longest
        // name that is 2 + 10 + 2 = 14 blanks.
        const QString under(kIndent + width + kGap, u' ');
        text += u"\n选项：\n"_s;
        for (const auto& option : help.options) {
            // Splitting an empty text still gives one empty line, so first() has something to
            // return.
            const QStringList lines = option.text.split(u'\n');
            text +=
                QString(kIndent, u' ') + Padded(option.names, width + kGap) + lines.first() + u'\n';
            for (qsizetype i = 1; i < lines.size(); ++i)
                text += under + lines[i] + u'\n';
        }
    }
    if (!help.exitCodes.isEmpty()) {
        text += u"\n退出码：\n"_s;
        for (const auto& exit : help.exitCodes)
            text += u"  %1  %2\n"_s.arg(exit.code).arg(exit.text);
    }
    return text;
}

QString UsageErrorText(const CommandHelp& help, const QString& problem) {
    return help.program + u": "_s + problem + u'\n' + UsageHint(help);
}

QString UsageHint(const CommandHelp& help) {
    return u"%1\n详细说明：%2 --help\n"_s.arg(UsageLine(help), help.program);
}

// Names "o" and "output" with the value name "file" become "-o, --output FILE", while a value name
// such as "on|off" keeps its case.
QList<CommandHelp::Option> HelpOptionsOf(const QList<QCommandLineOption>& options) {
    QList<CommandHelp::Option> lines;
    for (const QCommandLineOption& option : options) {
        QStringList names;
        for (const QString& name : option.names())
            names.append((name.size() == 1 ? u"-"_s : u"--"_s) + name);
        QString text = names.join(u", "_s);
        // A placeholder in capitals; a list of the literal values as it is.
        if (const QString value = option.valueName(); !value.isEmpty())
            text += u' ' + (value.contains(u'|') ? value : value.toUpper());
        lines.append({text, option.description()});
    }
    return lines;
}

// Meant for a parser that has just refused these arguments. Unknown options come first, and just
// the first of them is named. The arguments include the program's name at index 0, so a lone entry
// is not taken for an option.
QString ParseProblem(const QCommandLineParser& parser, const QStringList& arguments) {
    if (const QStringList unknown = parser.unknownOptionNames(); !unknown.isEmpty())
        return u"未知的选项 %1%2"_s.arg(unknown.first().size() == 1 ? u"-"_s : u"--"_s,
                                        unknown.first());
    // The parser's only other refusal: the last argument is an option that needs a value.
    const QString last = arguments.size() > 1 ? arguments.last() : QString();
    if (last.startsWith(u'-'))
        return u"%1 后面缺少值"_s.arg(last.startsWith(u"--"_s) ? last : u'-' + last);
    return parser.errorText();
}

// The macro must expand to a string literal, since QStringLiteral accepts nothing else.
QString ProgramVersion() {
    return QStringLiteral(XY_PROGRAM_VERSION);
}

QString VersionText(const QString& program) {
    return program + u' ' + ProgramVersion() + u'\n';
}

} // namespace xy
