/*
 * Overwrites secrets with asterisks in a copy of the text, never changing its length. AddSecret
 * expands each value into the forms it may take in a log, and Apply searches for each of them. Two
 * further passes need no known value: one covers the queries of web addresses, the other INI
 * values chosen by IsSecretName. All three write through MaskSpan, so offsets found in one pass
 * stay true in the next.
 */
#include "secret_mask.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace xy::diag {

namespace {

void MaskSpan(QByteArray& text, qsizetype from, qsizetype count) {
    for (qsizetype i = from; i < from + count && i < text.size(); ++i)
        text[i] = '*';
}

// A web address: scheme and host, then what follows up to white space or a quote.
const QRegularExpression& AddressPattern() {
    // The host stops at a slash, question mark or hash, so group 1 starts right behind it and may
    // be empty.
    static const QRegularExpression pattern(
        QStringLiteral(R"((?i)\bhttps?://[^\s/?#"'<>]+([^\s"'<>]*))"));
    return pattern;
}

void MaskQueries(QByteArray& text) {
    // Latin-1 maps each byte to one character, so match positions are byte positions in text;
    // decoding as UTF-8 would shift them after the first Chinese character.
    const QString view = QString::fromLatin1(text);
    auto it = AddressPattern().globalMatch(view);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const qsizetype rest = match.capturedStart(1);
        const QString tail = match.captured(1);
        const qsizetype query = tail.indexOf(QLatin1Char('?'));
        // The question mark itself stays: "/a?k=12" becomes "/a?****".
        if (query >= 0)
            MaskSpan(text, rest + query + 1, tail.size() - query - 1);
    }
}

// "name = value" lines whose name holds a secret: the value goes, whatever it is.
void MaskSecretIniValues(QByteArray& text) {
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        // The view points into text and is used only before MaskSpan writes, because a write may
        // move the buffer.
        const QByteArrayView line(text.constData() + start, end - start);
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && !line.trimmed().startsWith(';') && !line.trimmed().startsWith('#') &&
            IsSecretName(line.first(equals).trimmed())) {
            // Blanks before the value and the spaces or carriage return after it stay, so the
            // line's layout and ending are kept.
            qsizetype from = start + equals + 1;
            while (from < end && (text[from] == ' ' || text[from] == '\t'))
                ++from;
            qsizetype to = end;
            while (to > from && (text[to - 1] == '\r' || text[to - 1] == ' '))
                --to;
            MaskSpan(text, from, to - from);
        }
        start = end + 1;
    }
}

} // namespace

// A word anywhere in the name is enough, in either case, so the test errs towards masking:
// "monkey" counts because it contains "key".
bool IsSecretName(QByteArrayView name) {
    const QByteArray lower = name.toByteArray().toLower();
    for (const char* word :
         {"key", "token", "secret", "pass", "sign", "cookie", "session", "auth", "credential"})
        if (lower.contains(word))
            return true;
    return false;
}

QList<QByteArray> WebAddresses(const QByteArray& text) {
    QList<QByteArray> addresses;
    auto it = AddressPattern().globalMatch(QString::fromLatin1(text));
    while (it.hasNext())
        addresses.append(it.next().captured(0).toLatin1());
    return addresses;
}

void SecretMask::AddSecret(const QByteArray& value) {
    const QByteArray secret = value.trimmed();
    if (secret.size() < kShortestSecret)
        return;
    // The secret "ab+1" gives "ab+1", "61622B31", "61622b31" and "ab%2B1"; its decoded form equals
    // the first and is not added twice.
    for (const QByteArray& form :
         {secret, secret.toHex().toUpper(), secret.toHex(), QUrl::toPercentEncoding(secret),
          QByteArray::fromPercentEncoding(secret)}) {
        // Length is tested again because decoding shrinks a value: "%41%42" becomes "AB", too
        // short to search for.
        if (form.size() >= kShortestSecret && !m_forms.contains(form))
            m_forms.append(form);
    }
    // Longest first matters when one secret begins another: masking "abcd" before "abcdef" would
    // leave "****ef", and the longer one would no longer be found.
    std::sort(m_forms.begin(), m_forms.end(),
              [](const QByteArray& a, const QByteArray& b) { return a.size() > b.size(); });
}

QByteArray SecretMask::Apply(const QByteArray& text) const {
    QByteArray masked = text;
    // Hex comes in both cases, each one of the forms.
    for (const QByteArray& form : m_forms)
        for (qsizetype at = masked.indexOf(form); at >= 0;
             at = masked.indexOf(form, at + form.size()))
            MaskSpan(masked, at, form.size());
    // Known values go first: a query already starred would no longer match a secret that spans
    // path and query.
    MaskQueries(masked);
    MaskSecretIniValues(masked);
    return masked;
}

} // namespace xy::diag
