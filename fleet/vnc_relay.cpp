/*
 * Carries bytes between a browser's WebSocket and the VNC server's local socket, with a limit on
 * what waits in each direction. Start tries the local socket until it connects or the attempts run
 * out. A disconnect on either side, a failed last attempt or an overfull write buffer all lead to
 * Close, which takes effect once.
 */
#include "vnc_relay.h"

#include <QLocalSocket>
#include <QTimer>
#include <QWebSocket>

namespace xy::fleet {

bool OnlyUpdateRequests(const QByteArray& bytes) {
    // FramebufferUpdateRequest: message type 3, 10 bytes. A viewer asks for them on its own.
    constexpr qsizetype kRequestSize = 10;
    // The length alone is not enough: five 6-byte pointer events make 30 bytes and pass here, but
    // their first byte is 5, so the loop rejects them.
    if (bytes.isEmpty() || bytes.size() % kRequestSize != 0)
        return false;
    for (qsizetype at = 0; at < bytes.size(); at += kRequestSize) {
        if (bytes[at] != 3)
            return false;
    }
    return true;
}

VncRelay::VncRelay(std::unique_ptr<QWebSocket> browser, QString vncSocket, QObject* parent)
    : QObject(parent), m_browser(std::move(browser)), m_vnc(new QLocalSocket(this)),
      m_vncSocket(std::move(vncSocket)), m_retry(new QTimer(this)) {
    m_browser->setMaxAllowedIncomingMessageSize(kLargestMessage);
    m_browser->setMaxAllowedIncomingFrameSize(kLargestMessage);
    // What the browser has not taken stays in the VNC server's socket, not in this heap.
    m_vnc->setReadBufferSize(256 * 1024);
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &VncRelay::Connect);

    connect(m_browser.get(), &QWebSocket::binaryMessageReceived, this, &VncRelay::FromBrowser);
    connect(m_browser.get(), &QWebSocket::bytesWritten, this, [this](qint64 written) {
        // Kept from going below zero, which would let more than kMostUnsent pile up later.
        m_unsent = std::max<qint64>(0, m_unsent - written);
        // Bytes already buffered bring no new readyRead, so reading must be resumed from here.
        if (m_unsent < kMostUnsent && m_vnc->bytesAvailable() > 0)
            FromVnc();
    });
    connect(m_browser.get(), &QWebSocket::disconnected, this, &VncRelay::Close);
    connect(m_vnc, &QLocalSocket::readyRead, this, &VncRelay::FromVnc);
    connect(m_vnc, &QLocalSocket::disconnected, this, &VncRelay::Close);
    connect(m_vnc, &QLocalSocket::errorOccurred, this, [this] {
        if (m_vnc->state() == QLocalSocket::ConnectedState || m_ended)
            return;
        // With the defaults, 75 attempts have 74 gaps of 200 ms, so the relay gives up after about
        // 15 seconds.
        if (--m_attemptsLeft > 0)
            m_retry->start(m_gapMs);
        else
            Close();
    });
}

VncRelay::~VncRelay() {
    // Stops the sockets' signals from calling Close on a half-destroyed relay.
    m_vnc->disconnect(this);
    m_browser->disconnect(this);
}

void VncRelay::SetAttempts(int attempts, int gapMs) {
    m_attemptsLeft = attempts;
    m_gapMs = gapMs;
}

void VncRelay::Start() {
    Connect();
}

void VncRelay::Connect() {
    if (!m_ended)
        m_vnc->connectToServer(m_vncSocket);
}

void VncRelay::FromVnc() {
    // The limit is checked before each read of up to 64 KiB, so m_unsent can pass it by less than
    // one read.
    while (!m_ended && m_unsent < kMostUnsent && m_vnc->bytesAvailable() > 0) {
        const QByteArray bytes = m_vnc->read(64 * 1024);
        m_unsent += bytes.size();
        m_browser->sendBinaryMessage(bytes);
    }
}

void VncRelay::FromBrowser(const QByteArray& bytes) {
    if (m_ended || m_vnc->state() != QLocalSocket::ConnectedState)
        return;
    m_vnc->write(bytes);
    if (!OnlyUpdateRequests(bytes))
        Q_EMIT used();
    if (m_vnc->bytesToWrite() > kMostUnsent)
        Close();
}

void VncRelay::Close() {
    if (m_ended)
        return;
    // Set before the sockets are closed, since their disconnected signals lead back here.
    m_ended = true;
    m_retry->stop();
    m_vnc->abort();
    if (m_browser->state() != QAbstractSocket::UnconnectedState)
        m_browser->close(QWebSocketProtocol::CloseCodeNormal);
    Q_EMIT ended();
}

} // namespace xy::fleet
