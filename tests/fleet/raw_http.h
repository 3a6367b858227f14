#pragma once

// One request over a raw connection to a server on loopback, for the tests that send what no
// well-behaved client would.

#include <QByteArray>
#include <QTcpSocket>
#include <QTest>

namespace xy::test {

// What a raw connection received until the server closed it, or until an answer's head and
// the bytes its Content-Length tells have come.
inline QByteArray Exchange(quint16 port, const QByteArray& request, int waitMs = 10000) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return "(no connection)";
    socket.write(request);
    QByteArray answer;
    (void)QTest::qWaitFor(
        [&] {
            answer += socket.readAll();
            const qsizetype head = answer.indexOf("\r\n\r\n");
            if (head >= 0) {
                const qsizetype at = answer.toLower().indexOf("content-length:");
                if (at >= 0 && at < head) {
                    const qsizetype end = answer.indexOf("\r\n", at);
                    const qint64 length = answer.mid(at + 15, end - at - 15).trimmed().toLongLong();
                    if (answer.size() >= head + 4 + length)
                        return true;
                }
            }
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        waitMs);
    return answer;
}

} // namespace xy::test
