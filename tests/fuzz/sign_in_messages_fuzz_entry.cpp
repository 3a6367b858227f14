/*
 * Checks that messages between the client and its sign-in helper survive a round trip. The input
 * is cut into lines, each line is tried as a command and as an event, and whatever decodes is
 * encoded, decoded again and compared field by field. The line's own bytes then become the fields
 * of further messages that take the same route. Each check returns an empty string when it holds
 * and a fixed text when it doesn't, and the first failure ends the run.
 */
#include "sign_in_messages_fuzz_entry.h"

#include "web/sign_in_messages.h"

#include <QDateTime>

#include <string_view>

namespace xy::fuzz {

namespace {

using namespace signin;

// The result points into the bytes of line, so line must outlive it. At most one trailing newline
// is taken off; a second one stays and is caught by the callers' contains('\n').
QByteArrayView WithoutNewline(const QByteArray& line) {
    return QByteArrayView(line).chopped(line.endsWith('\n') ? 1 : 0);
}

// A session cookie has no expiry date, so dates are compared only once both are known to be no
// session cookies. Milliseconds since the epoch compare the moment itself, whatever time zone each
// date is held in.
bool SameCookie(const QNetworkCookie& a, const QNetworkCookie& b) {
    return a.name() == b.name() && a.value() == b.value() && a.domain() == b.domain() &&
           a.path() == b.path() && a.isSessionCookie() == b.isSessionCookie() &&
           (a.isSessionCookie() ||
            a.expirationDate().toMSecsSinceEpoch() == b.expirationDate().toMSecsSinceEpoch()) &&
           a.isSecure() == b.isSecure() && a.isHttpOnly() == b.isHttpOnly();
}

bool Same(const Command& a, const Command& b) {
    // This test has to come first: std::get on b throws when b holds another alternative than a.
    if (a.index() != b.index())
        return false;
    if (const auto* w = std::get_if<ShowWindow>(&a)) {
        const auto& v = std::get<ShowWindow>(b);
        return w->caption == v.caption && w->width == v.width && w->height == v.height &&
               w->opacity == v.opacity && w->left == v.left && w->top == v.top;
    }
    if (const auto* o = std::get_if<OpenAddress>(&a))
        return o->address == std::get<OpenAddress>(b).address;
    if (const auto* c = std::get_if<CaptureWindow>(&a))
        return c->file == std::get<CaptureWindow>(b).file;
    // Commands of other kinds have no field compared here; having the same index is enough.
    return true;
}

bool Same(const Event& a, const Event& b) {
    if (a.index() != b.index())
        return false;
    if (const auto* n = std::get_if<Navigated>(&a))
        return n->address == std::get<Navigated>(b).address;
    // Whatever isn't Navigated is taken to be a CookieSet, so a further kind of event would throw
    // here without a branch of its own above.
    const auto& c = std::get<CookieSet>(a);
    const auto& d = std::get<CookieSet>(b);
    return c.origin == d.origin && SameCookie(c.cookie, d.cookie);
}

// The longest line a message can take: every byte of its fields escaped.
qsizetype LongestLine(const Command& command) {
    // Room for the verb and for five numbers, as ShowWindow has: 21 bytes each hold a 64-bit value
    // of 20 characters and one byte more. An escaped byte takes three, so a caption of 10 UTF-8
    // bytes gives 121 + 30 = 151. The bound may be too high but not too low, or a message rightly
    // refused for its length would be reported as lost.
    constexpr qsizetype kVerbAndNumbers = 16 + 5 * 21;
    if (const auto* w = std::get_if<ShowWindow>(&command))
        return kVerbAndNumbers + 3 * w->caption.toUtf8().size();
    if (const auto* o = std::get_if<OpenAddress>(&command))
        return kVerbAndNumbers + 3 * o->address.toUtf8().size();
    if (const auto* c = std::get_if<CaptureWindow>(&command))
        return kVerbAndNumbers + 3 * c->file.toUtf8().size();
    return kVerbAndNumbers;
}

qsizetype LongestLine(const Event& event) {
    constexpr qsizetype kVerbAndNumbers = 16 + 8 * 21;
    if (const auto* n = std::get_if<Navigated>(&event))
        return kVerbAndNumbers + 3 * n->address.toUtf8().size();
    const auto& c = std::get<CookieSet>(event);
    return kVerbAndNumbers +
           3 * (c.origin.toString(QUrl::FullyEncoded).toUtf8().size() + c.cookie.name().size() +
                c.cookie.value().size() + c.cookie.domain().toUtf8().size() +
                c.cookie.path().toUtf8().size());
}

// A written message is one line that reads back as the same message, or, when it could be too
// long for the reader, nothing at all.
std::string CheckCommand(const Command& command) {
    const QByteArray line = EncodeCommand(command);
    // An empty line means the message was not written. That passes only when the upper bound
    // exceeds kMaxLineLength; a message that fits even at its longest must come out.
    if (line.isEmpty())
        return LongestLine(command) > kMaxLineLength ? std::string() : "a short command is lost";
    if (!line.endsWith('\n') || WithoutNewline(line).contains('\n'))
        return "a command is not one line";
    const std::optional<Command> back = DecodeCommand(WithoutNewline(line));
    if (!back || !Same(command, *back))
        return "a command did not read back";
    return {};
}

std::string CheckEvent(const Event& event) {
    const QByteArray line = EncodeEvent(event);
    if (line.isEmpty())
        return LongestLine(event) > kMaxLineLength ? std::string() : "a short event is lost";
    if (!line.endsWith('\n') || WithoutNewline(line).contains('\n'))
        return "an event is not one line";
    const std::optional<Event> back = DecodeEvent(WithoutNewline(line));
    if (!back || !Same(event, *back))
        return "an event did not read back";
    return {};
}

// Messages made of one line's bytes, as either side could write them: fields of any text.
std::string CheckMadeOf(const QByteArray& bytes) {
    const QString text = QString::fromUtf8(bytes);
    // The line's length drives the numbers, keeping width and height within 1 to 100000. A line of
    // 300 bytes gives width 301, height 99700, opacity 44, left -300 and top 300.
    const auto extent = static_cast<int>(bytes.size() % 100000);
    const Command commands[] = {
        ShowWindow{text, extent + 1, 100000 - extent, extent % 256, -extent, extent},
        OpenAddress{text.isEmpty() ? QStringLiteral("about:blank") : text},
        CaptureWindow{text.isEmpty() ? QStringLiteral("a.png") : text},
    };
    for (const Command& command : commands)
        if (std::string failed = CheckCommand(command); !failed.empty())
            return failed;
    if (std::string failed = CheckEvent(Navigated{text}); !failed.empty())
        return failed;
    // The name falls back to "n" so that the cookie is never built without one; the value may be
    // empty.
    QNetworkCookie cookie(bytes.isEmpty() ? QByteArray("n") : bytes, bytes);
    cookie.setDomain(text);
    cookie.setPath(text);
    // Lines of even length make session cookies. Of the odd ones, a length divisible by 3 puts the
    // expiry before 1970: 9 bytes give a negative moment, 7 bytes a positive one.
    if (bytes.size() % 2 == 1) {
        // Any moment from 1970 to the end of year 9999, either side of the epoch.
        const auto moment = static_cast<qint64>(qHash(bytes) % 253402300800000u);
        cookie.setExpirationDate(
            QDateTime::fromMSecsSinceEpoch(bytes.size() % 3 == 0 ? -moment : moment, Qt::UTC));
    }
    cookie.setSecure(bytes.size() % 3 == 1);
    cookie.setHttpOnly(bytes.size() % 5 == 1);
    return CheckEvent(CookieSet{cookie, QUrl(QStringLiteral("http://127.0.0.1:8080/cgi-bin/x"))});
}

// The reader gives the same lines however the stream is cut, none of them longer than allowed.
std::string CheckReader(QByteArrayView stream, const QList<QByteArray>& whole) {
    // A reader of its own, so that nothing left over from reading the whole stream can slip into
    // the pieces.
    LineReader pieces;
    QList<QByteArray> lines;
    // Short streams a few bytes a read, long ones in proportionally longer reads.
    const qsizetype step = (stream.isEmpty() ? 1 : 1 + static_cast<unsigned char>(stream[0]) % 7) *
                           (1 + stream.size() / 1024);
    // The step is at least 1 and grows with the stream, which keeps it to 1024 reads at most. With
    // a first byte of 10 and 5000 bytes, it is (1 + 3) * (1 + 4) = 20, so 250 reads.
    for (qsizetype at = 0; at < stream.size(); at += step)
        lines += pieces.Feed(stream.sliced(at, std::min(step, stream.size() - at)));
    if (lines != whole)
        return "lines depend on how the stream is cut";
    for (const QByteArray& line : whole)
        if (line.size() > kMaxLineLength || line.contains('\n'))
            return "a line is too long or holds a line break";
    return {};
}

} // namespace

SignInRun RunSignInMessagesInput(const std::uint8_t* data, std::size_t size) {
    SignInRun run;
    const QByteArrayView stream(data, static_cast<qsizetype>(size));
    LineReader reader;
    const QList<QByteArray> lines = reader.Feed(stream);
    run.lines = static_cast<int>(lines.size());
    run.failed = CheckReader(stream, lines);
    for (const QByteArray& line : lines) {
        if (!run.failed.empty())
            break;
        // Both readers get every line, because the input doesn't say which side wrote it. A
        // message is counted before its check, so one that fails is in the counts too.
        if (const std::optional<Command> command = DecodeCommand(line)) {
            ++run.commands;
            run.failed = CheckCommand(*command);
        }
        if (const std::optional<Event> event = DecodeEvent(line); event && run.failed.empty()) {
            ++run.events;
            run.cookies += std::holds_alternative<CookieSet>(*event) ? 1 : 0;
            run.failed = CheckEvent(*event);
        }
        if (run.failed.empty())
            run.failed = CheckMadeOf(line);
    }
    return run;
}

} // namespace xy::fuzz
