#pragma once

// The lines that the client and its sign-in helper (the process that shows the sign-in window with
// the embedded browser) exchange over the helper's standard input and output. One message a line:
// a verb, then its fields, each percent-encoded and separated by one space. A line longer than
// kMaxLineLength, with an unknown verb, the wrong number of fields or a field out of range is
// malformed and ignored. Cookies travel only this way: never in an argument, a variable or a file.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QNetworkCookie>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace xy::signin {

inline constexpr qsizetype kMaxLineLength = 16 * 1024;

// Client -> helper.
struct ShowWindow {
    QString caption;
    int width = 0;
    int height = 0;
    int opacity = 255; // of 255
    int left = 0;
    int top = 0;
};
struct OpenAddress {
    QString address;
};
struct HideBrowser {};
struct CaptureWindow {
    QString file; // a PNG picture of the window is saved there
};
struct CloseWindow {};
// The folder in which the browser keeps its profile (cookies, storage, cache) between runs, sent
// before the window is shown; without it the browser keeps nothing.
struct UseProfile {
    QString folder;
};
using Command =
    std::variant<ShowWindow, OpenAddress, HideBrowser, CaptureWindow, CloseWindow, UseProfile>;

// Helper -> client.
struct Navigated {
    QString address; // the browser's address once a navigation has finished
};
struct CookieSet {
    QNetworkCookie cookie;
    QUrl origin; // the page the browser showed when the cookie arrived
};
using Event = std::variant<Navigated, CookieSet>;

// Each returns one whole line, newline included, or nothing (an empty array) for a message whose
// line would be longer than kMaxLineLength: the reader would drop it, so it is not written.
QByteArray EncodeCommand(const Command& command);
QByteArray EncodeEvent(const Event& event);

// A line without its newline; nullopt for a malformed one.
std::optional<Command> DecodeCommand(QByteArrayView line);
std::optional<Event> DecodeEvent(QByteArrayView line);

// Cuts a byte stream into lines. A line that grows beyond kMaxLineLength is dropped whole, up to
// its newline, so one bad line never takes the next good one with it.
class LineReader {
public:
    QList<QByteArray> Feed(QByteArrayView bytes);

private:
    QByteArray m_pending;
    bool m_discarding = false;
};

} // namespace xy::signin
