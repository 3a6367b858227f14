#pragma once

// One browser's VNC connection: the bytes of a WebSocket (binary messages, as noVNC sends them)
// relayed both ways to the VNC server's unix socket. The server's socket may not be there yet
// when the page connects (the display is still starting), so it is tried again for a while.
// Neither side can make the fleet hold an unbounded heap: the browser's messages are capped,
// the VNC server is read only while the browser takes what was sent, and a VNC server that does
// not read ends the relay.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QLocalSocket;
class QTimer;
class QWebSocket;

namespace xy::fleet {

// Only the viewer's own requests for a new picture of the screen.
bool OnlyUpdateRequests(const QByteArray& bytes);

class VncRelay : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kLargestMessage = 1024 * 1024;
    static constexpr qint64 kMostUnsent = 4 * 1024 * 1024;

    VncRelay(std::unique_ptr<QWebSocket> browser, QString vncSocket, QObject* parent = nullptr);
    ~VncRelay() override;

    // How often and how far apart the VNC server's socket is tried (before Start).
    void SetAttempts(int attempts, int gapMs);
    void Start();
    // Closes both sides; ended follows.
    void Close();

Q_SIGNALS:
    // The player did something: a key, the pointer, the opening itself. What the viewer asks
    // on its own (a new picture of the screen, again and again while a cursor blinks) is no use.
    void used();
    void ended();

private:
    void Connect();
    void FromVnc();
    void FromBrowser(const QByteArray& bytes);

    std::unique_ptr<QWebSocket> m_browser;
    QLocalSocket* m_vnc;
    QString m_vncSocket;
    QTimer* m_retry;
    int m_attemptsLeft = 75;
    int m_gapMs = 200;
    qint64 m_unsent = 0; // sent to the browser, not yet written to its connection
    bool m_ended = false;
};

} // namespace xy::fleet
