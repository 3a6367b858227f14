/*
 * Drives the simulator's web and zone ports over loopback and hands the raw answers to the tests.
 * A zone login takes its steps in a fixed order: the sign-in form yields cookies, the cookies
 * yield a key from the web side, and the key goes into the login packet that follows the preface.
 * LoggedIn keeps what these steps produce, so a test can go on using the same cookie, key and
 * socket. Failures come back as a false ok, an empty byte array or the index -1, so callers check
 * these before going on.
 */
#pragma once

// Plain clients for the simulator's tests: a minimal HTTP/1.1 client and a zone socket over
// QTcpSocket, both waiting with QTest::qWaitFor (the calling thread's events keep running, so they
// work with a simulator on the same thread). Deliberately not the game client's code.

#include "sim/packets.h"
#include "sim/simulator.h"

#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace xy::sim::test {

// status and body can be filled while ok is false, for example when the body is shorter than its
// declared length.
struct HttpResult {
    bool ok = false; // a complete answer arrived
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first match wins. A header that is missing and one with an empty value both give an
    // empty result.
    QByteArray Header(const QByteArray& name) const {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
    // Keeps every match in order of arrival, which Set-Cookie needs because it may occur several
    // times in one answer.
    QList<QByteArray> Headers(const QByteArray& name) const {
        QList<QByteArray> values;
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                values << value;
        }
        return values;
    }
};

// Sends raw request bytes and reads the answer until the server closes the connection.
inline HttpResult HttpRaw(std::uint16_t port, const QByteArray& request, int timeoutMs = 5000) {
    HttpResult result;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                         timeoutMs)) {
        return result;
    }
    socket.write(request);
    QByteArray received;
    (void)QTest::qWaitFor(
        [&] {
            // Each poll drains the socket, and only the close ends the wait early. If the server
            // keeps the connection open, the whole timeout passes and whatever has arrived is
            // still parsed.
            received += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
    received += socket.readAll();
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        return result;
    }
    // Splitting at the line feed leaves a carriage return on each line, which the trimmed() calls
    // below remove.
    const QList<QByteArray> lines = received.left(headEnd).split('\n');
    const QList<QByteArray> statusLine = lines.front().trimmed().split(' ');
    if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/1.")) {
        return result;
    }
    result.status = statusLine[1].toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            result.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
        }
    }
    result.body = received.mid(headEnd + 4);
    // Without a Content-Length header the lookup is empty and converts to 0, so ok is then true
    // only for an empty body.
    result.ok = result.body.size() == result.Header("Content-Length").toLongLong();
    return result;
}

inline HttpResult Http(std::uint16_t port, const QByteArray& method, const QByteArray& target,
                       const QList<QByteArray>& extraHeaders = {}, const QByteArray& body = {}) {
    QByteArray request =
        method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    for (const QByteArray& header : extraHeaders) {
        request += header + "\r\n";
    }
    // A POST states its length even when the body is empty, so the server can tell that nothing
    // follows.
    if (!body.isEmpty() || method == "POST") {
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    request += "\r\n" + body;
    return HttpRaw(port, request);
}

inline HttpResult Get(std::uint16_t port, const QByteArray& target,
                      const QList<QByteArray>& headers = {}) {
    return Http(port, "GET", target, headers);
}

// Signs in on the login form as the account; returns the Cookie header line for later requests.
inline QByteArray SignInAs(Simulator& sim, const QString& account) {
    // Only the address is percent-encoded. Account and password go in as they are, so they must
    // not contain form characters such as & or %.
    const QByteArray body = "s_url=" + QUrl::toPercentEncoding(sim.LandingPageUrl()) +
                            "&u=" + account.toUtf8() + "&p=" + sim.Options().password.toUtf8();
    const HttpResult answer = Http(sim.WebPort(), "POST", "/cgi-bin/ptlogin",
                                   {"Content-Type: application/x-www-form-urlencoded"}, body);
    QByteArray cookie = "Cookie: ";
    for (const QByteArray& setCookie : answer.Headers("Set-Cookie")) {
        // Keeps the name=value part and drops the attributes: "a=1; Path=/" becomes "a=1; ". A
        // refused sign-in sets no cookies and leaves the bare "Cookie: ".
        cookie += setCookie.left(setCookie.indexOf(';')) + "; ";
    }
    return cookie;
}

inline QByteArray SignIn(Simulator& sim) {
    return SignInAs(sim, sim.Options().account);
}

// login2 with the cookie: the key text.
inline QByteArray ZoneLoginKey(Simulator& sim, const QByteArray& cookie) {
    const HttpResult answer = Get(sim.WebPort(), "/fcgi-bin/login2?platfrom_src=2", {cookie});
    const qsizetype start = answer.body.indexOf("&angel_key=");
    const qsizetype end = answer.body.indexOf("&skey=");
    if (start < 0 || end < start) {
        return {};
    }
    // 11 is the length of "&angel_key=". With that name at 20 and "&skey=" at 95, the key is the
    // 95 - 20 - 11 = 64 characters from 31 on.
    return answer.body.mid(start + 11, end - start - 11);
}

inline QByteArray Preface(int zone = 46, const QByteArray& domain = "sim.test", int port = 443) {
    return "tgw_l7_forward\r\nHost: zone" + QByteArray::number(zone) + '.' + domain + ':' +
           QByteArray::number(port) + "\r\n\r\n";
}

// The client's login packet: 9527000000030001 + prefix + 0000000000000042 + 08BE + key bytes.
inline QByteArray LoginPacket(std::uint32_t prefix, const QByteArray& key) {
    // The 42 hex that ends the third part is the payload length, 66 bytes: two for 08BE and 64 for
    // the key. It is fixed, so a key of another size would make the packet contradict itself.
    QByteArray packet = QByteArray::fromHex("9527000000030001");
    PutU32(packet, prefix);
    packet += QByteArray::fromHex("0000000000000042");
    packet += QByteArray::fromHex("08BE");
    packet += key;
    return packet;
}

// The prefix is that of account 123456 whatever account the session logged in with.
inline QByteArray Request(std::uint32_t command, const QByteArray& payloadHex,
                          std::uint32_t lead = 0) {
    return BuildFrame(command, SessionPrefixOf(QStringLiteral("123456")),
                      QByteArray::fromHex(payloadHex), lead);
}

// A zone connection that keeps every data-arrived chunk apart, as the client's dispatcher sees
// them.
class ZoneSocket {
public:
    // Call this once per object: each call attaches another handler, and the second one would add
    // an empty chunk for every arrival.
    bool Connect(std::uint16_t port) {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        QObject::connect(&m_socket, &QTcpSocket::readyRead,
                         [this] { m_chunks.append(m_socket.readAll()); });
        return QTest::qWaitFor([&] { return m_socket.state() == QAbstractSocket::ConnectedState; },
                               5000);
    }
    void Send(const QByteArray& bytes) {
        m_socket.write(bytes);
        // Hands the bytes to the system now and not at the next turn of the event loop, which
        // helps keep successive sends apart.
        m_socket.flush();
    }
    // Waits for a chunk that begins with a frame of this command (after index from); its index.
    int WaitForChunk(std::uint32_t command, int timeoutMs = 5000, int from = 0) {
        // Stays -1 on timeout, which tests also use to show that nothing came. The search includes
        // index from itself, so pass the last index + 1 to skip a chunk already seen.
        int found = -1;
        (void)QTest::qWaitFor(
            [&] {
                for (int i = from; i < m_chunks.size(); ++i) {
                    // The command sits at bytes 4 to 7, hence the minimum of 8. Only the first
                    // frame of a chunk is looked at.
                    if (m_chunks[i].size() >= 8 && ReadU32(m_chunks[i], 4) == command) {
                        found = i;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
        return found;
    }
    // Index -1 gives an empty array, so the result of WaitForChunk can be passed straight in.
    QByteArray Chunk(int index) const {
        return index >= 0 && index < m_chunks.size() ? m_chunks[index] : QByteArray();
    }
    const QList<QByteArray>& Chunks() const { return m_chunks; }
    int ChunkCount() const { return static_cast<int>(m_chunks.size()); }
    bool WaitForClose(int timeoutMs = 5000) {
        return QTest::qWaitFor(
            [&] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    }
    bool IsOpen() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    QTcpSocket& Socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    // Only ever appended to, so an index once found keeps naming the same chunk.
    QList<QByteArray> m_chunks;
};

// Characters of a chunk as the client's packet text: 1-based, two per byte, upper case.
inline QByteArray Chars(const QByteArray& chunk, int from, int count) {
    // Chars(reply, 53, 4) takes hex characters 53 to 56, which are bytes 26 and 27 counted from 0.
    return chunk.toHex().toUpper().mid(from - 1, count);
}

// Reads hex digits as a number, "0048" as 72; empty or invalid text gives 0.
inline int Decimal(const QByteArray& hexChars) {
    return static_cast<int>(hexChars.toUInt(nullptr, 16));
}

// A signed-in, logged-in zone connection; the login reply is chunk 0.
struct LoggedIn {
    ZoneSocket zone;
    QByteArray cookie;
    QByteArray key;
    bool ok = false;
};

// Fills a session passed by reference because the socket inside cannot be copied. A failed ASSERT
// leaves only this function, so the caller must still test session.ok.
inline void LogInAs(Simulator& sim, LoggedIn& session, const QString& account, int zone = 46) {
    session.cookie = SignInAs(sim, account);
    session.key = ZoneLoginKey(sim, session.cookie);
    ASSERT_EQ(session.key.size(), 64);
    ASSERT_TRUE(session.zone.Connect(sim.ZonePort()));
    session.zone.Send(Preface(zone));
    // The pause runs the event loop, so the preface can arrive before the login packet is written.
    QTest::qWait(20);
    session.zone.Send(LoginPacket(SessionPrefixOf(account), session.key));
    // ok means only that a login frame came back; a reply carrying a login notice counts as well.
    session.ok = session.zone.WaitForChunk(kZoneLogin) >= 0;
}

inline void LogIn(Simulator& sim, LoggedIn& session, int zone = 46) {
    LogInAs(sim, session, sim.Options().account, zone);
}

} // namespace xy::sim::test
