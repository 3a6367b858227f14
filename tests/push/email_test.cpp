// E-mail through a real SMTP server on loopback: STARTTLS with a certificate the test trusts
// through the CA setting, a login, and a refused password.

#include "push/push_delivery.h"
#include "push_fixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace xy::test {
namespace {

// Delivers mail to a Python SMTP server that runs as a child process, with a certificate made
// afresh for each test. SetUp starts the server, Mail builds a channel that fits it, Send passes
// that channel to Deliver, and Mails reads back what the server recorded. The two virtual switches
// choose the server's mode, and Implicit also the address scheme, so a derived fixture changes
// both ends by overriding one method.
class EmailTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // execute gives a negative number when Python cannot be started and the script's own code
        // when the import fails; either way the test is skipped. TearDown still runs then and
        // finds no server.
        if (QProcess::execute(u"/usr/bin/python3"_qs, {u"-c"_qs, u"import aiosmtpd"_qs}) != 0)
            GTEST_SKIP() << "python3-aiosmtpd is not installed (./run installs it)";
        m_cert = m_dir.filePath(u"cert.pem"_qs);
        const QString key = m_dir.filePath(u"key.pem"_qs);
        // Quietly: the key's progress dots and the server's tracebacks are no test output.
        QProcess openssl;
        openssl.setStandardOutputFile(QProcess::nullDevice());
        openssl.setStandardErrorFile(QProcess::nullDevice());
        openssl.start(u"openssl"_qs,
                      {u"req"_qs, u"-x509"_qs, u"-newkey"_qs, u"rsa:2048"_qs, u"-nodes"_qs,
                       u"-days"_qs, u"1"_qs, u"-subj"_qs, u"/CN=localhost"_qs, u"-addext"_qs,
                       u"subjectAltName=IP:127.0.0.1,DNS:localhost"_qs, u"-keyout"_qs, key,
                       u"-out"_qs, m_cert});
        ASSERT_TRUE(openssl.waitForFinished(30000));
        ASSERT_EQ(openssl.exitCode(), 0);
        // Listening on port 0 makes the system pick a free port. The probe must be closed before
        // the server starts, or the server could not bind the same number.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        m_port = probe.serverPort();
        probe.close();
        m_mails = m_dir.filePath(u"mails.txt"_qs);
        m_server.setStandardErrorFile(m_dir.filePath(u"server-errors.txt"_qs));
        // The address and right-password given here are the login the server is to accept, so they
        // must match what Mail and the tests use. Plain is asked first and wins if both switches
        // are on.
        m_server.start(u"/usr/bin/python3"_qs,
                       {QStringLiteral(XY_TEST_DATA "/smtp_server.py"), QString::number(m_port),
                        m_cert, key, u"player@example.org"_qs, u"right-password"_qs, m_mails,
                        Plain()      ? u"plain"_qs
                        : Implicit() ? u"smtps"_qs
                                     : u"starttls"_qs});
        ASSERT_TRUE(m_server.waitForStarted(10000));
        // Wait for the server's first output, so that no test connects before it has said it is
        // ready.
        ASSERT_TRUE(m_server.waitForReadyRead(20000));
        ASSERT_TRUE(m_server.readAll().startsWith("ready"));
    }

    void TearDown() override {
        if (m_server.state() != QProcess::NotRunning) {
            // The end of its input is the server's cue to finish; it is killed only if it is still
            // running five seconds later.
            m_server.closeWriteChannel();
            if (!m_server.waitForFinished(5000))
                m_server.kill();
        }
    }

    // TLS from the first byte (smtps://) instead of STARTTLS on smtp://.
    virtual bool Implicit() const { return false; }
    // A server that offers no TLS at all.
    virtual bool Plain() const { return false; }

    push::PushChannel Mail(const QString& password) const {
        push::PushChannel channel;
        channel.id = u"email"_qs;
        channel.kind = push::ServiceKind::Email;
        channel.address = QStringLiteral("%1://127.0.0.1:%2")
                              .arg(Implicit() ? u"smtps"_qs : u"smtp"_qs)
                              .arg(m_port);
        channel.user = u"player@example.org"_qs;
        channel.key = password;
        channel.to = u"phone@example.net"_qs;
        return channel;
    }

    push::DeliveryResult Send(const push::PushChannel& channel, bool trustCert = true) {
        push::NetworkSettings network;
        // Without the CA file nothing vouches for the self-signed certificate, and the TLS
        // handshake has to fail.
        if (trustCert)
            network.caFile = m_cert;
        network.timeoutMs = 15000;
        const std::atomic<bool> never{false};
        return push::Deliver(channel, SampleMessage(), network, never, 0);
    }

    // A file that was not created reads as empty, so isEmpty() also holds when the server never
    // took a mail.
    QByteArray Mails() const {
        QFile file(m_mails);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    QString m_cert;
    QString m_mails;
    quint16 m_port = 0;
    // Declared last and so destroyed first: the process is gone before m_dir removes the files it
    // uses.
    QProcess m_server;
};

TEST_F(EmailTest, AMailGoesOutAfterStartTlsAndTheLogin) {
    const push::DeliveryResult result = Send(Mail(u"right-password"_qs));
    EXPECT_TRUE(result.delivered) << result.summary.toStdString();
    EXPECT_EQ(result.summary, u"已送达：邮件服务器已收下。SMTP 250");
    const QByteArray mails = Mails();
    EXPECT_TRUE(mails.contains("MAIL FROM player@example.org"));
    EXPECT_TRUE(mails.contains("RCPT TO phone@example.net"));
    EXPECT_TRUE(
        mails.contains("Subject: =?UTF-8?B?" + SampleMessage().title.toUtf8().toBase64() + "?="));
    // MIME breaks Base64 into lines of at most 76 characters, so only the first 60 are compared,
    // which stay within one line.
    EXPECT_TRUE(mails.contains(SampleMessage().text.toUtf8().toBase64().left(60)));
}

TEST_F(EmailTest, ARefusedPasswordIsToldAndNotRetried) {
    const push::DeliveryResult result = Send(Mail(u"wrong-password"_qs));
    EXPECT_FALSE(result.delivered);
    EXPECT_FALSE(result.worthRetrying) << result.summary.toStdString();
    EXPECT_TRUE(result.summary.contains(u"535")) << result.summary.toStdString();
    // The summary is shown to the player, so it carries the server's code but not the password.
    EXPECT_FALSE(result.summary.contains(u"wrong-password"));
    EXPECT_TRUE(Mails().isEmpty());
}

// The password is the right one here, so only the missing trust can stop the mail.
TEST_F(EmailTest, AnUntrustedCertificateStopsTheMailBeforeThePassword) {
    const push::DeliveryResult result = Send(Mail(u"right-password"_qs), false);
    EXPECT_FALSE(result.delivered);
    EXPECT_TRUE(result.summary.startsWith(u"发送失败：")) << result.summary.toStdString();
    EXPECT_TRUE(Mails().isEmpty());
}

// SetUp runs on the finished object, so its call to Implicit() reaches this override and the
// server starts in smtps mode.
class SmtpsTest : public EmailTest {
protected:
    bool Implicit() const override { return true; }
};

TEST_F(SmtpsTest, AMailGoesOutOverTlsFromTheStart) {
    const push::DeliveryResult result = Send(Mail(u"right-password"_qs));
    EXPECT_TRUE(result.delivered) << result.summary.toStdString();
    EXPECT_TRUE(Mails().contains("RCPT TO phone@example.net"));
}

TEST_F(SmtpsTest, ARefusedPasswordIsToldToo) {
    const push::DeliveryResult result = Send(Mail(u"wrong-password"_qs));
    EXPECT_FALSE(result.delivered);
    EXPECT_TRUE(result.summary.contains(u"535")) << result.summary.toStdString();
}

class PlainSmtpTest : public EmailTest {
protected:
    bool Plain() const override { return true; }
};

// The login would succeed if it were sent; delivery must fail rather than go on without
// encryption.
TEST_F(PlainSmtpTest, AServerWithoutTlsNeverSeesThePassword) {
    const push::DeliveryResult result = Send(Mail(u"right-password"_qs));
    EXPECT_FALSE(result.delivered);
    EXPECT_TRUE(result.summary.startsWith(u"发送失败：")) << result.summary.toStdString();
    EXPECT_TRUE(Mails().isEmpty());
}

} // namespace
} // namespace xy::test
