#pragma once

// The transfers of the push channels, on the calling thread, through the one libcurl transfer of
// web/: an HTTP POST and an e-mail over SMTP with TLS. Certificates are always verified; a fresh
// handle each time, without the game's cookies; redirects are not followed.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

namespace xy::push {

struct NetworkSettings {
    QString proxy;         // empty: no proxy, whatever the environment says
    QString caFile;        // certificates to trust besides the system's own (empty: the system's)
    int timeoutMs = 30000; // a whole transfer, real time
};

struct TransferAnswer {
    bool transferred = false; // an answer came (for e-mail: the server took the mail)
    long status = 0;          // HTTP status, or the SMTP reply code
    QByteArray body;
    QString reason; // when the transfer failed: why, for the player
    QString error;  // and curl's own words (English), for the details
};

// The sentence for the player about a transfer that failed with curl's code.
QString FailureReason(int curlCode);

TransferAnswer PostHttp(const QString& url, const QList<QByteArray>& headers,
                        const QByteArray& body, const NetworkSettings& network,
                        const std::atomic<bool>& abandoned);

struct MailRequest {
    QString server; // smtps://host:465 (TLS at once) or smtp://host:587 (STARTTLS, required)
    QString user;
    QString password;
    QString from;
    QStringList to;
    QByteArray content; // the whole mail, headers and body, lines ended by CR LF
};

TransferAnswer SendMail(const MailRequest& mail, const NetworkSettings& network,
                        const std::atomic<bool>& abandoned);

} // namespace xy::push
