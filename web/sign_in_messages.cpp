#include "sign_in_messages.h"

#include <QDateTime>

#include <cctype>
#include <limits>
#include <utility>

namespace xy::signin {
namespace {

// Everything but the unreserved characters is escaped, so a field never holds a space or a
// line break.
QByteArray BytesField(QByteArrayView bytes) {
    return bytes.toByteArray().toPercentEncoding();
}
QByteArray TextField(const QString& text) {
    return text.toUtf8().toPercentEncoding();
}
QByteArray NumberField(qint64 number) {
    return QByteArray::number(number);
}

QByteArray Line(QByteArrayView verb, const QList<QByteArray>& fields) {
    QByteArray line = verb.toByteArray();
    // An empty field still gets its space, so the reader counts it: a session cookie's expiry
    // shows up as two spaces in a row.
    for (const QByteArray& field : fields)
        line += ' ' + field;
    // The reader would drop a longer line: better nothing written than a line that is lost.
    if (line.size() > kMaxLineLength)
        return {};
    // Added after the length test, because LineReader counts a line without its newline too.
    line += '\n';
    return line;
}

// Accepts unreserved characters and % followed by two hex digits, the form that toPercentEncoding
// writes. An empty field passes.
bool IsEncodedField(QByteArrayView field) {
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved)
            continue;
        // The length test comes first and guards the two reads: "%4" has size 2 and fails at i =
        // 0, "%41" passes.
        if (c != '%' || i + 2 >= field.size() ||
            !std::isxdigit(static_cast<unsigned char>(field[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(field[i + 2])))
            return false;
        i += 2;
    }
    return true;
}

constexpr qsizetype kMaxFields = 8;

// The verb and the decoded fields of a well-formed line.
struct Parsed {
    QByteArray verb;
    QList<QByteArray> fields;
};

std::optional<Parsed> Split(QByteArrayView line) {
    // No message has more fields than a cookie: a line with more is refused before it is cut up.
    if (line.isEmpty() || line.size() > kMaxLineLength || line.count(' ') > kMaxFields)
        return std::nullopt;
    Parsed parsed;
    // split keeps empty parts and returns at least one, so front() is valid. "close" has no
    // fields, while "close " has one empty field and is refused by DecodeCommand.
    const QList<QByteArray> parts = line.toByteArray().split(' ');
    parsed.verb = parts.front();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        // Has to be tested before decoding, after which a raw byte and an escaped one look the
        // same.
        if (!IsEncodedField(parts[i]))
            return std::nullopt;
        parsed.fields.append(QByteArray::fromPercentEncoding(parts[i]));
    }
    return parsed;
}

// An empty field, trailing letters or a value beyond 64 bits clears ok, so each of these is
// refused like a number out of range.
std::optional<qint64> Number(const QByteArray& field, qint64 low, qint64 high) {
    bool ok = false;
    const qint64 value = field.toLongLong(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

std::optional<bool> Flag(const QByteArray& field) {
    if (field == "0" || field == "1")
        return field == "1";
    return std::nullopt;
}

QString Text(const QByteArray& field) {
    return QString::fromUtf8(field);
}

constexpr qint64 kMaxExtent = 100000; // pixels, either way

} // namespace

QByteArray EncodeCommand(const Command& command) {
    struct Encoder {
        QByteArray operator()(const ShowWindow& c) const {
            return Line("window",
                        {TextField(c.caption), NumberField(c.width), NumberField(c.height),
                         NumberField(c.opacity), NumberField(c.left), NumberField(c.top)});
        }
        QByteArray operator()(const OpenAddress& c) const {
            return Line("open", {TextField(c.address)});
        }
        QByteArray operator()(const HideBrowser&) const { return Line("hide-browser", {}); }
        QByteArray operator()(const CaptureWindow& c) const {
            return Line("capture", {TextField(c.file)});
        }
        QByteArray operator()(const CloseWindow&) const { return Line("close", {}); }
        QByteArray operator()(const UseProfile& c) const {
            return Line("profile", {TextField(c.folder)});
        }
    };
    return std::visit(Encoder{}, command);
}

QByteArray EncodeEvent(const Event& event) {
    struct Encoder {
        QByteArray operator()(const Navigated& e) const {
            return Line("navigated", {TextField(e.address)});
        }
        QByteArray operator()(const CookieSet& e) const {
            const QNetworkCookie& c = e.cookie;
            // A session cookie has no expiry: an empty field.
            const QByteArray expiry = c.isSessionCookie()
                                          ? QByteArray()
                                          : NumberField(c.expirationDate().toMSecsSinceEpoch());
            // DecodeEvent reads these eight by index: expiry is f[5], secure f[6], HTTP-only f[7].
            return Line("cookie",
                        {TextField(e.origin.toString(QUrl::FullyEncoded)), BytesField(c.name()),
                         BytesField(c.value()), TextField(c.domain()), TextField(c.path()), expiry,
                         NumberField(c.isSecure() ? 1 : 0), NumberField(c.isHttpOnly() ? 1 : 0)});
        }
    };
    return std::visit(Encoder{}, event);
}

std::optional<Command> DecodeCommand(QByteArrayView line) {
    const std::optional<Parsed> parsed = Split(line);
    if (!parsed)
        return std::nullopt;
    const QByteArray& verb = parsed->verb;
    const QList<QByteArray>& f = parsed->fields;
    if (verb == "window" && f.size() == 6) {
        const auto width = Number(f[1], 1, kMaxExtent);
        const auto height = Number(f[2], 1, kMaxExtent);
        const auto opacity = Number(f[3], 0, 255);
        const auto left = Number(f[4], -kMaxExtent, kMaxExtent);
        const auto top = Number(f[5], -kMaxExtent, kMaxExtent);
        if (!width || !height || !opacity || !left || !top)
            return std::nullopt;
        return ShowWindow{Text(f[0]),
                          static_cast<int>(*width),
                          static_cast<int>(*height),
                          static_cast<int>(*opacity),
                          static_cast<int>(*left),
                          static_cast<int>(*top)};
    }
    if (verb == "open" && f.size() == 1 && !f[0].isEmpty())
        return OpenAddress{Text(f[0])};
    if (verb == "hide-browser" && f.isEmpty())
        return HideBrowser{};
    if (verb == "capture" && f.size() == 1 && !f[0].isEmpty())
        return CaptureWindow{Text(f[0])};
    if (verb == "close" && f.isEmpty())
        return CloseWindow{};
    if (verb == "profile" && f.size() == 1 && !f[0].isEmpty())
        return UseProfile{Text(f[0])};
    return std::nullopt;
}

std::optional<Event> DecodeEvent(QByteArrayView line) {
    const std::optional<Parsed> parsed = Split(line);
    if (!parsed)
        return std::nullopt;
    const QByteArray& verb = parsed->verb;
    const QList<QByteArray>& f = parsed->fields;
    if (verb == "navigated" && f.size() == 1)
        return Navigated{Text(f[0])};
    if (verb == "cookie" && f.size() == 8) {
        // The encoder wrote the fully encoded form, so strict parsing fits; an empty field gives
        // an invalid URL and is refused below.
        const QUrl origin(Text(f[0]), QUrl::StrictMode);
        const auto secure = Flag(f[6]);
        const auto httpOnly = Flag(f[7]);
        // Stays unset for an empty field, which makes a session cookie. A field that is present
        // but not a number in range refuses the message instead of silently turning the cookie
        // into a session cookie.
        std::optional<qint64> expiry;
        if (!f[5].isEmpty()) {
            expiry = Number(f[5], std::numeric_limits<qint64>::min() / 2,
                            std::numeric_limits<qint64>::max() / 2);
            if (!expiry)
                return std::nullopt;
        }
        if (f[1].isEmpty() || !origin.isValid() || !secure || !httpOnly)
            return std::nullopt;
        QNetworkCookie cookie(f[1], f[2]);
        cookie.setDomain(Text(f[3]));
        cookie.setPath(Text(f[4]));
        if (expiry)
            cookie.setExpirationDate(QDateTime::fromMSecsSinceEpoch(*expiry, Qt::UTC));
        cookie.setSecure(*secure);
        cookie.setHttpOnly(*httpOnly);
        return CookieSet{cookie, origin};
    }
    return std::nullopt;
}

// Calls continue one another: after Feed("op"), Feed("en x\ncl") returns "open x" and keeps "cl"
// in m_pending. Bytes are copied, so the caller's buffer may go once this returns.
QList<QByteArray> LineReader::Feed(QByteArrayView bytes) {
    QList<QByteArray> lines;
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        const QByteArrayView piece = end < 0 ? bytes : bytes.first(end);
        if (!m_discarding) {
            // With 16000 bytes pending, a piece of 400 makes 16400, over 16384: the pending part
            // goes and the rest is skipped until a newline, so m_pending never holds more than the
            // limit.
            if (m_pending.size() + piece.size() > kMaxLineLength) {
                m_pending.clear();
                m_discarding = true;
            } else {
                m_pending += piece;
            }
        }
        if (end < 0)
            break;
        if (!m_discarding)
            lines.append(std::exchange(m_pending, {}));
        m_discarding = false;
        bytes = bytes.sliced(end + 1);
    }
    return lines;
}

} // namespace xy::signin
