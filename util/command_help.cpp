#include "command_help.h"

#include <algorithm>

using namespace Qt::StringLiterals;

#ifndef XY_VERSION
#define XY_VERSION "0"
#endif

namespace xy {

namespace {

QString Padded(const QString& text, int width) {
    return text + QString(std::max(0, width - TerminalWidth(text)), u' ');
}

} // namespace

int TerminalWidth(const QString& text) {
    int width = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) ||
                          (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF) ||
                          (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                          (u >= 0xFFE0 && u <= 0xFFE6);
        width += c.isLowSurrogate() ? 0 : (wide ? 2 : 1);
    }
    return width;
}

QString HelpText(const CommandHelp& help) {
    QString text = u"用法："_s + help.program + u' ' + help.arguments + u'\n';
    text += help.description + u'\n';
    int optionWidth = 0;
    for (const auto& [option, meaning] : help.options)
        optionWidth = std::max(optionWidth, TerminalWidth(option));
    text += u"选项：\n"_s;
    for (const auto& [option, meaning] : help.options)
        text += u"  "_s + Padded(option, optionWidth) + u"  "_s + meaning + u'\n';
    int codeWidth = 0;
    for (const auto& [code, meaning] : help.exitCodes)
        codeWidth = std::max(codeWidth, TerminalWidth(QString::number(code)));
    text += u"退出码：\n"_s;
    for (const auto& [code, meaning] : help.exitCodes)
        text += u"  "_s + Padded(QString::number(code), codeWidth) + u"  "_s + meaning + u'\n';
    return text;
}

QString UsageHint(const CommandHelp& help) {
    return u"用法："_s + help.program + u' ' + help.arguments + u'\n' + u"详见 "_s + help.program +
           u" --help\n"_s;
}

QString ProjectVersion() {
    return QString::fromLatin1(XY_VERSION);
}

QString VersionText(const QString& program) {
    return program + u' ' + ProjectVersion() + u'\n';
}

} // namespace xy
