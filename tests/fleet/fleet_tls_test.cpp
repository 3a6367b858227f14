// The fleet's server over TLS, as --tls-cert and --tls-key set it up: a client that trusts the
// certificate is served, the cookie is only ever sent back over TLS, and plain HTTP gets nothing.

#include "fleet_fixture.h"

#include "fleet/fleet_http_server.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpSocket>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

class FleetTlsTest : public FleetFixture {};

TEST_F(FleetTlsTest, ServesOverTlsOnlyWithASecureCookie) {
    const QString cert = m_dir.filePath(u"cert.pem"_s);
    const QString key = m_dir.filePath(u"key.pem"_s);
    QProcess openssl;
    openssl.setStandardOutputFile(QProcess::nullDevice());
    openssl.setStandardErrorFile(QProcess::nullDevice());
    openssl.start(u"openssl"_s,
                  {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-days"_s,
                   u"1"_s, u"-subj"_s, u"/CN=localhost"_s, u"-addext"_s,
                   u"subjectAltName=IP:127.0.0.1"_s, u"-keyout"_s, key, u"-out"_s, cert});
    ASSERT_TRUE(openssl.waitForFinished(30000));
    ASSERT_EQ(openssl.exitCode(), 0);

    Supervise(QStringLiteral(XY_FAKE_CLIENT));
    const QByteArray token(64, 'c');
    fleet::FleetHttpServer server(m_supervisor.get(), token, true);
    QString why;
    ASSERT_TRUE(server.Listen(QHostAddress::LocalHost, 0, cert, key, &why)) << why.toStdString();

    QNetworkAccessManager network;
    network.setCookieJar(nullptr);
    QNetworkRequest request(QUrl(
        u"https://127.0.0.1:%1/?token=%2"_s.arg(server.Port()).arg(QString::fromLatin1(token))));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(cert));
    request.setSslConfiguration(tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = network.get(request);
    ASSERT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 303);
    EXPECT_TRUE(reply->rawHeader("Set-Cookie").contains("; Secure"));
    reply->deleteLater();

    // Plain HTTP on the same port is no request.
    QTcpSocket plain;
    plain.connectToHost(QHostAddress::LocalHost, server.Port());
    ASSERT_TRUE(plain.waitForConnected(5000));
    plain.write("GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
                "\r\n\r\n");
    QByteArray answer;
    // The server closes it or waits for a handshake that never comes: either way it says nothing.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            answer += plain.readAll();
            return plain.state() == QAbstractSocket::UnconnectedState;
        },
        2000));
    EXPECT_FALSE(answer.contains("xingye_"));
}

} // namespace
