#include "ini_lines.h"

#include <QStringDecoder>

#include <algorithm>

namespace xy::ini {

namespace {

constexpr QByteArrayView kByteOrderMark = "\xEF\xBB\xBF";

bool IsAsciiBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The UTF-8 space characters beyond ASCII that QString::trimmed takes off: U+0085, U+00A0,
// U+1680, U+2000–U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool IsWideBlank(QByteArrayView s) {
    const auto b = [&s](qsizetype i) { return static_cast<unsigned char>(s[i]); };
    if (s.size() == 2)
        return b(0) == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0);
    if (s.size() != 3)
        return false;
    if (b(0) == 0xE1)
        return b(1) == 0x9A && b(2) == 0x80;
    if (b(0) == 0xE3)
        return b(1) == 0x80 && b(2) == 0x80;
    if (b(0) != 0xE2)
        return false;
    if (b(1) == 0x80)
        return (b(2) >= 0x80 && b(2) <= 0x8A) || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF;
    return b(1) == 0x81 && b(2) == 0x9F;
}

// The length of the blank that starts at i, or ends at end; 0 when there is none.
qsizetype BlankAt(QByteArrayView s, qsizetype i, qsizetype end, Blanks blanks) {
    if (i >= end)
        return 0;
    if (IsAsciiBlank(s[i]))
        return 1;
    if (blanks == Blanks::Unicode)
        for (qsizetype n = 2; n <= 3; ++n)
            if (i + n <= end && IsWideBlank(s.sliced(i, n)))
                return n;
    return 0;
}
qsizetype BlankBefore(QByteArrayView s, qsizetype start, qsizetype end, Blanks blanks) {
    if (end <= start)
        return 0;
    if (IsAsciiBlank(s[end - 1]))
        return 1;
    if (blanks == Blanks::Unicode)
        for (qsizetype n = 2; n <= 3; ++n)
            if (end - n >= start && IsWideBlank(s.sliced(end - n, n)))
                return n;
    return 0;
}

struct Span {
    qsizetype start;
    qsizetype end;
    bool Empty() const { return end <= start; }
};

Span Trim(QByteArrayView s, Span span, Blanks blanks) {
    while (const qsizetype n = BlankAt(s, span.start, span.end, blanks))
        span.start += n;
    while (const qsizetype n = BlankBefore(s, span.start, span.end, blanks))
        span.end -= n;
    return span;
}

QString Decode(QByteArrayView bytes, const Syntax& syntax) {
    if (syntax.marksLeaveNames)
        return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

// Blanks of Unicode go after decoding, as a QString trims them: a mark that starts the piece is
// then no part of the name when the file's pieces drop one.
QString Name(QByteArrayView s, Span span, const Syntax& syntax) {
    if (syntax.nameBlanks == Blanks::Unicode)
        return Decode(s.sliced(span.start, span.end - span.start), syntax).trimmed();
    const Span name = Trim(s, span, syntax.nameBlanks);
    return Decode(s.sliced(name.start, name.end - name.start), syntax);
}

// Where the text of a line begins and ends; keyStart is where a key begins, after the marks but
// before the blanks, for the files whose keys were read from there.
Span TextOf(QByteArrayView s, const Syntax& syntax, bool firstLine, qsizetype* keyStart) {
    Span text{0, s.size()};
    const bool marks = firstLine && syntax.byteOrderMarks != ByteOrderMarks::None;
    const bool any = syntax.byteOrderMarks == ByteOrderMarks::AnyBeforeBlanks;
    while (marks && s.sliced(text.start).startsWith(kByteOrderMark)) {
        text.start += kByteOrderMark.size();
        if (!any)
            break;
    }
    *keyStart = text.start;
    text = Trim(s, text, syntax.lineBlanks);
    if (marks && !any && s.sliced(text.start, text.end - text.start).startsWith(kByteOrderMark))
        text.start += kByteOrderMark.size();
    if (!syntax.marksLeaveNames)
        *keyStart = text.start;
    return text;
}

qsizetype ValueEnd(QByteArrayView s, Span value, const Syntax& syntax) {
    switch (syntax.valueComments) {
    case ValueComments::None:
        return value.end;
    case ValueComments::SpaceSemicolon: {
        const qsizetype at = s.sliced(value.start, value.end - value.start).indexOf(" ;");
        return at < 0 ? value.end : value.start + at;
    }
    case ValueComments::SemicolonOrHashAfterBlank:
        // The marks are below 0x40, so no second byte of a two-byte character (GBK) is taken for
        // one.
        for (qsizetype i = value.start; i < value.end; ++i)
            if ((s[i] == ';' || s[i] == '#') && (i == value.start || IsAsciiBlank(s[i - 1])))
                return i;
        return value.end;
    }
    return value.end;
}

// "key = value", or Other without "=" or with nothing before it.
void ReadEntry(QByteArrayView s, Span text, qsizetype keyStart, const Syntax& syntax, Line& line) {
    const qsizetype equals = s.sliced(text.start, text.end - text.start).indexOf('=');
    if (equals <= 0) {
        line.kind = Line::Kind::Other;
        return;
    }
    line.kind = Line::Kind::Entry;
    line.key = Name(s, {std::min(keyStart, text.start), text.start + equals}, syntax);
    // An empty value's place is after the blanks that follow "=" but before the "\r" of a line
    // that ends in "\r\n": a value written there keeps the line one line.
    const qsizetype lineEnd = s.endsWith('\r') ? s.size() - 1 : s.size();
    Span value = Trim(s, {text.start + equals + 1, lineEnd}, syntax.lineBlanks);
    value.end = ValueEnd(s, value, syntax);
    value = Trim(s, value, syntax.lineBlanks);
    line.valueStart = value.start;
    line.valueEnd = std::max(value.start, value.end);
    QByteArrayView bytes = s.sliced(line.valueStart, line.valueEnd - line.valueStart);
    if (syntax.quotes && bytes.size() >= 2 && bytes.startsWith('"') && bytes.endsWith('"'))
        bytes = bytes.sliced(1, bytes.size() - 2);
    line.value = Decode(bytes, syntax);
}

} // namespace

Syntax ConfigSyntax() {
    return {.sections = SectionHeaders::FirstBracket, .quotes = true};
}

Syntax OptionsSyntax() {
    return {.lineBlanks = Blanks::Ascii,
            .valueComments = ValueComments::SemicolonOrHashAfterBlank,
            .marksLeaveNames = true};
}

Syntax PlanSyntax() {
    return {.byteOrderMarks = ByteOrderMarks::OneAroundBlanks,
            .valueComments = ValueComments::SpaceSemicolon};
}

Syntax SecretsSyntax() {
    return {.lineBlanks = Blanks::Ascii,
            .byteOrderMarks = ByteOrderMarks::None,
            .sections = SectionHeaders::None,
            .marksLeaveNames = true};
}

Syntax AccountListSyntax() {
    return {.byteOrderMarks = ByteOrderMarks::None};
}

Line ReadLine(QByteArrayView s, const Syntax& syntax, bool firstLine) {
    Line line;
    qsizetype keyStart = 0;
    const Span text = TextOf(s, syntax, firstLine, &keyStart);
    if (text.Empty())
        return line;
    line.text = Decode(s.sliced(text.start, text.end - text.start), syntax);
    const char first = s[text.start];
    if (first == ';' || first == '#') {
        line.kind = Line::Kind::Comment;
        return line;
    }
    if (first == '[' && syntax.sections == SectionHeaders::FirstBracket) {
        const qsizetype close = s.sliced(text.start, text.end - text.start).indexOf(']');
        line.kind = Line::Kind::Section;
        line.section = Name(s, {text.start + 1, close < 0 ? text.end : text.start + close}, syntax);
        return line;
    }
    if (first == '[' && syntax.sections == SectionHeaders::ClosedAtEnd) {
        if (text.end - text.start < 2 || s[text.end - 1] != ']') {
            // Some files read such a line as a key when it holds "=".
            ReadEntry(s, text, keyStart, syntax, line);
            line.kind = Line::Kind::Unclosed;
            return line;
        }
        line.kind = Line::Kind::Section;
        line.section = Name(s, {text.start + 1, text.end - 1}, syntax);
        return line;
    }
    ReadEntry(s, text, keyStart, syntax, line);
    return line;
}

} // namespace xy::ini
