/*
 * Splits at newlines, skips blank lines and picks each separator by the last character already
 * joined.
 */
#include "message_line.h"

#include <QStringList>

namespace xy {

namespace {

bool IsChinesePunctuation(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFF65);
}

} // namespace

QString OneLineMessage(const QString& text) {
    QString joined;
    for (const QString& line : text.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty())
            continue;
        // "a\n\n b" becomes "a b", while "好。\n再见" becomes "好。再见" since 。 is U+3002.
        if (!joined.isEmpty() && !IsChinesePunctuation(joined.back()))
            joined += u' ';
        joined += trimmed;
    }
    return joined;
}

} // namespace xy
