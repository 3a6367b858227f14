#pragma once

// The fleet's page over real HTTP on loopback with the stand-in client: two accounts, a (playing)
// and b (needing a sign-in), both answering, and a way to ask as the page does, with the cookie.

#include "fleet_fixture.h"

#include "accounts/accounts_model.h"
#include "fleet/fleet_http_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace xy::test {

using namespace Qt::StringLiterals;

// Inline, so that the test files including this header share one object.
inline const QByteArray kToken = QByteArray(64, 'c');

// A request that got no HTTP response leaves status at 0. Json() gives an empty object for a body
// that is a JSON array, so lists such as /api/accounts must be parsed from body.
struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray type;
    QJsonObject Json() const { return QJsonDocument::fromJson(body).object(); }
};

class FleetPageTest : public FleetFixture {
protected:
    void SetUp() override {
        m_a = Account(u"a"_s);
        Write(m_a, u"phase"_s, "logged-in");
        Write(m_a, u"battles"_s, "3");
        m_b = Account(u"b"_s);
        Write(m_b, u"phase"_s, "sign-in-needed");
        Supervise(QStringLiteral(XY_FAKE_CLIENT));
        m_server = std::make_unique<fleet::FleetHttpServer>(m_supervisor.get(), kToken, false);
        QString why;
        ASSERT_TRUE(m_server->Listen(QHostAddress::LocalHost, 0, {}, {}, &why))
            << why.toStdString();
        const accounts::AccountsModel* model = m_supervisor->Model();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                for (const QString& folder : {m_a, m_b}) {
                    const int row = model->RowOf(folder);
                    if (row < 0 || model->Row(row).reach != accounts::AccountRow::Reach::Answered)
                        return false;
                }
                return true;
            },
            10000));
        // Without a jar the manager adds no cookies of its own, so the header set in Ask is the
        // whole of what is sent.
        m_network.setCookieJar(nullptr);
    }
    void TearDown() override {
        m_server.reset();
        FleetFixture::TearDown();
    }

    QString Origin() const { return u"http://127.0.0.1:%1"_s.arg(m_server->Port()); }

    // As the page asks: with the cookie, and a change with the page's own Origin.
    Answer Ask(const QByteArray& method, const QString& path, const QByteArray& body = {},
               bool withToken = true) {
        QNetworkRequest request(QUrl(Origin() + path));
        if (withToken)
            request.setRawHeader("Cookie", "xingye_fleet=" + kToken);
        QNetworkReply* reply = nullptr;
        // Any method but POST goes out as a GET, and its body is dropped.
        if (method == "POST") {
            request.setRawHeader("Origin", Origin().toLatin1());
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
            reply = m_network.post(request, body);
        } else {
            reply = m_network.get(request);
        }
        // Waits in the event loop, which the reply needs in order to make progress.
        EXPECT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000));
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      reply->readAll(),
                      reply->header(QNetworkRequest::ContentTypeHeader).toString().toLatin1()};
        reply->deleteLater();
        return answer;
    }

    QString m_a;
    QString m_b;
    std::unique_ptr<fleet::FleetHttpServer> m_server;
    QNetworkAccessManager m_network;
};

} // namespace xy::test
