// The fleet's page over real HTTP and a real WebSocket on loopback, with the stand-in client:
// the page and its files only with the token, an account's plan shown and written only without
// faults, a kept sign-in taken only for an account that needs one and only into its own folder,
// its status log and its plot, and the WebSocket that lets in only the page's own and pushes
// what changed.

#include "fleet_fixture.h"

#include "accounts/accounts_model.h"
#include "control/control_client.h"
#include "fleet/fleet_http_server.h"
#include "fleet/page/exp_by_hour.h"
#include "plan/plan_file.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QWebSocket>

#include <sys/stat.h>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

// The server is given this token and Ask sends it back as the cookie; the tests also search
// answers for it, to show that it does not leak.
const QByteArray kToken = QByteArray(64, 'c');

// Status stays 0 if no HTTP response came. Json() is for bodies that are objects: a list, as
// /api/accounts gives, would come out as an empty object, so the tests parse those from body
// themselves.
struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray type;
    QJsonObject Json() const { return QJsonDocument::fromJson(body).object(); }
};

class FleetPageTest : public FleetFixture {
protected:
    // Files come before Supervise so that the clients find their state when they start. The tests
    // count on what is set here: a is logged in with 3 battles, b needs a sign-in, and both have
    // answered. A failed ASSERT in here keeps the test body from running.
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
                // A folder may not have a row yet, and a row may not have an answer yet; both mean
                // waiting on.
                for (const QString& folder : {m_a, m_b}) {
                    const int row = model->RowOf(folder);
                    if (row < 0 || model->Row(row).reach != accounts::AccountRow::Reach::Answered)
                        return false;
                }
                return true;
            },
            10000));
        // With no cookie jar the manager neither stores nor adds cookies, so a request with
        // withToken false really goes out without one.
        m_network.setCookieJar(nullptr);
    }
    // The server was given a raw pointer to the supervisor, so it must go before the base fixture
    // takes its own things down.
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
        if (method == "POST") {
            // A change carries the server's own address as its Origin, as a browser showing the
            // page would send it; this includes the port, which differs from run to run.
            request.setRawHeader("Origin", Origin().toLatin1());
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/octet-stream");
            reply = m_network.post(request, body);
        } else {
            reply = m_network.get(request);
        }
        // Waiting runs the event loop, without which the reply could not finish. After a timeout
        // the test goes on with whatever the reply holds, usually status 0.
        EXPECT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000));
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      reply->readAll(),
                      reply->header(QNetworkRequest::ContentTypeHeader).toString().toLatin1()};
        // The reply may still be in use further up the event loop, so it is deleted later; the
        // answer already has its own copies.
        reply->deleteLater();
        return answer;
    }

    QString m_a;
    QString m_b;
    std::unique_ptr<fleet::FleetHttpServer> m_server;
    QNetworkAccessManager m_network;
};

TEST_F(FleetPageTest, ThePageAndItsFilesAreCompiledInAndServedOnlyWithTheToken) {
    struct Case {
        const char* path;
        const char* type;
        const char* holds;
    };
    // Each file is recognised by a text it must hold, so an empty or swapped file fails even with
    // the right status and type.
    for (const Case& file :
         {Case{"/", "text/html", "账号总览"}, Case{"/page/fleet.css", "text/css", ".card"},
          Case{"/page/fleet.js", "text/javascript", "/ws/accounts"},
          Case{"/page/cards.js", "text/javascript", "需要登录"},
          Case{"/page/account.js", "text/javascript", "sign-in-file"},
          Case{"/page/icon.svg", "image/svg+xml", "<svg"}}) {
        SCOPED_TRACE(file.path);
        const Answer answer = Ask("GET", QString::fromLatin1(file.path));
        EXPECT_EQ(answer.status, 200);
        EXPECT_TRUE(answer.type.startsWith(file.type)) << answer.type.constData();
        EXPECT_TRUE(answer.body.contains(file.holds));
        EXPECT_FALSE(answer.body.contains(kToken));
        // The same path without the cookie must give 401 and no script, so even the start page
        // shows nothing of itself to someone without the token.
        const Answer without = Ask("GET", QString::fromLatin1(file.path), {}, false);
        EXPECT_EQ(without.status, 401);
        EXPECT_FALSE(without.body.contains("<script"));
    }
    // (A "/../" the asking side already takes out.)
    for (const char* path :
         {"/page/", "/page/FLEET.CSS", "/page/fleet.css.bak", "/page/%2e%2e/fleet.css"})
        EXPECT_EQ(Ask("GET", QString::fromLatin1(path)).status, 404) << path;
}

TEST_F(FleetPageTest, APlanWithFaultsIsRefusedWithTheFaultsNamedAndAGoodOneIsWritten) {
    const QString planFile = QDir(m_a).filePath(u"plan.ini"_s);
    // An account without a plan is no error: the answer is 200 with "exists" false, which the page
    // can tell from the 404 of an unknown account.
    const Answer none = Ask("GET", u"/api/accounts/a/plan"_s);
    ASSERT_EQ(none.status, 200);
    EXPECT_FALSE(none.Json().value("exists"_L1).toBool());

    const QByteArray faulty = "[plan]\nversion = 1\nrepeat = daily\n[task1]\nkind = fishing\n"
                              "until = battles:20\n";
    const Answer refused = Ask("POST", u"/api/accounts/a/plan"_s, faulty);
    // 422 says that the request was understood but the plan in it cannot be run.
    EXPECT_EQ(refused.status, 422);
    const QJsonArray problems = refused.Json().value("problems"_L1).toArray();
    ASSERT_FALSE(problems.isEmpty());
    // The same words as any plan.ini that cannot be run.
    EXPECT_EQ(problems.toVariantList(), QVariant(plan::ParsePlan(faulty).problems).toList());
    // The refusal has to come before anything is written, so there is no file even though the
    // account had no plan to protect.
    EXPECT_FALSE(QFile::exists(planFile));

    const QByteArray good = "[plan]\nversion = 1\nrepeat = once\n[task1]\nkind = wild\n"
                            "monster = 1\nskill = 2\nuntil = battles:20\n";
    const Answer kept = Ask("POST", u"/api/accounts/a/plan"_s, good);
    EXPECT_EQ(kept.status, 200);
    // Read back through LoadPlan and compared as parsed plans, so the test does not hang on the
    // exact bytes in the file.
    const plan::PlanRead read = plan::LoadPlan(planFile);
    EXPECT_TRUE(read.exists);
    EXPECT_TRUE(read.Ok());
    EXPECT_EQ(read.plan, plan::ParsePlan(good).plan);

    const QJsonObject shown = Ask("GET", u"/api/accounts/a/plan"_s).Json();
    EXPECT_TRUE(shown.value("exists"_L1).toBool());
    ASSERT_EQ(shown.value("tasks"_L1).toArray().size(), 1);
    // Tasks are told as readable text and not as the keys of the file: kind = wild is shown with
    // 刷野.
    EXPECT_TRUE(shown.value("tasks"_L1).toArray()[0].toString().contains(u"刷野"_s));

    // A later faulty one leaves the good one as it was.
    EXPECT_EQ(Ask("POST", u"/api/accounts/a/plan"_s, faulty).status, 422);
    EXPECT_EQ(plan::LoadPlan(planFile).plan, read.plan);
}

TEST_F(FleetPageTest, AKeptSignInGoesOnlyIntoTheFolderOfAnAccountThatNeedsOne) {
    // One line in the Netscape cookie file format, its seven fields parted by tabs. The fifth is
    // the expiry, 4102444800, the start of 2100 in UTC, so the cookie does not run out under the
    // test. The value o100002 is looked for again at the end.
    const QByteArray cookies = "127.0.0.1\tFALSE\t/\tFALSE\t4102444800\tuin\to100002\n";
    struct Case {
        const char* path;
        QByteArray body;
        int status;
    };
    // The first case fails on the account's state, the next two on the body, the last three on the
    // name. %2F is an encoded slash, so those names decode to "../b", "b/../../a" and "/tmp", none
    // of which is an account. The binary body gives its length because its first byte is zero and
    // would otherwise end it at once.
    for (const Case& refused :
         {Case{"/api/accounts/a/sign-in-file", cookies, 409},                       // it plays
          Case{"/api/accounts/b/sign-in-file", QByteArray("\x00\xff\xfe", 3), 400}, // no text
          Case{"/api/accounts/b/sign-in-file", QByteArray(), 400},
          Case{"/api/accounts/..%2Fb/sign-in-file", cookies, 404},
          Case{"/api/accounts/b%2F..%2F..%2Fa/sign-in-file", cookies, 404},
          Case{"/api/accounts/%2Ftmp/sign-in-file", cookies, 404}}) {
        SCOPED_TRACE(refused.path);
        const Answer answer = Ask("POST", QString::fromLatin1(refused.path), refused.body);
        EXPECT_EQ(answer.status, refused.status);
        EXPECT_FALSE(answer.Json().value("ok"_L1).toBool());
    }
    // Checked after the whole round of refusals: nothing was left in either folder, nor a file,
    // hidden ones included, directly under the root, where a name leading out of its folder could
    // have put one.
    EXPECT_FALSE(QFile::exists(QDir(m_a).filePath(u"sign-in.cookies"_s)));
    EXPECT_FALSE(QFile::exists(QDir(m_b).filePath(u"sign-in.cookies"_s)));
    EXPECT_EQ(QDir(Root()).entryList(QDir::Files | QDir::Hidden).size(), 0);

    const Answer taken = Ask("POST", u"/api/accounts/b/sign-in-file"_s, cookies);
    EXPECT_EQ(taken.status, 200);
    const QString file = QDir(m_b).filePath(u"sign-in.cookies"_s);
    EXPECT_EQ(Read(m_b, u"sign-in.cookies"_s).toUtf8(), cookies);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    // The mask drops the file type bits. What is left must be reading and writing for the owner
    // alone, as the file holds a live sign-in.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // Never shown back.
    EXPECT_FALSE(Ask("GET", u"/api/accounts"_s).body.contains("o100002"));
}

TEST_F(FleetPageTest, AnAccountThatNeedsASignInIsSaidSo) {
    const QJsonArray list = QJsonDocument::fromJson(Ask("GET", u"/api/accounts"_s).body).array();
    // The list has a before b, so b is entry 1.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[1].toObject().value("name"_L1).toString(), u"b"_s);
    EXPECT_EQ(list[1].toObject().value("phase"_L1).toString(), u"sign-in-needed"_s);
}

TEST_F(FleetPageTest, TheStatusLogAndThePlotOfOneAccount) {
    // Both lines end in a newline, and the answer must still hold two lines and not a third, empty
    // one.
    Write(m_a, u"status.log"_s, "2027-01-04 08:00:00 登录成功\n2027-01-04 08:00:09 战斗第 1次\n");
    const Answer log = Ask("GET", u"/api/accounts/a/log"_s);
    ASSERT_EQ(log.status, 200);
    EXPECT_EQ(log.Json().value("lines"_L1).toArray().size(), 2);
    EXPECT_EQ(log.Json().value("lines"_L1).toArray()[1].toString(),
              u"2027-01-04 08:00:09 战斗第 1次"_s);

    const Answer plot = Ask("GET", u"/api/accounts/a/exp.svg"_s);
    ASSERT_EQ(plot.status, 200);
    EXPECT_TRUE(plot.type.startsWith("image/svg+xml"));
    EXPECT_TRUE(plot.body.startsWith("<svg"));
    EXPECT_FALSE(plot.body.contains("<script"));
    // There is a bar for each hour shown, even for an account with no figures at all, so the count
    // does not depend on what was gained.
    EXPECT_EQ(plot.body.count("<rect"), fleet::ExpByHour::kHours);
    EXPECT_EQ(Ask("GET", u"/api/accounts/nobody/exp.svg"_s).status, 404);
}

TEST_F(FleetPageTest, ThePageSaysWhenItIsServedInTheClearOffThisMachine) {
    // The default of true makes a missing field fail here; with the usual default of false it
    // would pass unnoticed.
    EXPECT_FALSE(Ask("GET", u"/api/page"_s).Json().value("insecure_http"_L1).toBool(true));

    QHostAddress outside;
    // The last IPv4 address that is not loopback wins; which one it is does not matter, as the
    // server below listens on all of them.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            outside = address;
    }
    if (outside.isNull())
        GTEST_SKIP() << "this machine has no address but loopback";
    // As with --listen 0.0.0.0:PORT --insecure-http.
    fleet::FleetHttpServer open(m_supervisor.get(), kToken, false);
    QString why;
    ASSERT_TRUE(open.Listen(QHostAddress::AnyIPv4, 0, {}, {}, &why)) << why.toStdString();
    // Asks the same server by way of a given address. The answer depends on the address the
    // request came in by and not on the one listened on: true through the outside address, false
    // through loopback.
    const auto insecure = [&](const QHostAddress& host) {
        QNetworkRequest request(
            QUrl(u"http://%1:%2/api/page"_s.arg(host.toString()).arg(open.Port())));
        request.setRawHeader("Cookie", "xingye_fleet=" + kToken);
        QNetworkReply* reply = m_network.get(request);
        EXPECT_TRUE(QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000));
        // Deletion waits for the event loop, so reading the reply in the next line is still in
        // order.
        reply->deleteLater();
        return QJsonDocument::fromJson(reply->readAll()).object().value("insecure_http"_L1);
    };
    EXPECT_EQ(insecure(outside), QJsonValue(true));
    EXPECT_EQ(insecure(QHostAddress::LocalHost), QJsonValue(false));
}

// A WebSocket client that keeps the messages it gets, in order, and does not take them out when
// found. WaitFor looks from the first one on, so a message that came before the call is not
// missed, but one found earlier is found again unless the check turns it down.
class FeedClient {
public:
    FeedClient(const QString& url, const QByteArray& cookie, const QByteArray& origin) {
        QNetworkRequest request{QUrl(url)};
        if (!cookie.isEmpty())
            request.setRawHeader("Cookie", cookie);
        if (!origin.isEmpty())
            request.setRawHeader("Origin", origin);
        // Both signals are connected before open, so neither an early message nor an early close
        // can be missed.
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived, [this](const QString& m) {
            m_messages.append(QJsonDocument::fromJson(m.toUtf8()).object());
        });
        QObject::connect(&m_socket, &QWebSocket::disconnected, [this] { m_closed = true; });
        m_socket.open(request);
    }
    // Also true at once if the socket closed before the call, since the flag stays set.
    bool WaitForClose() {
        return QTest::qWaitFor([this] { return m_closed; }, 10000);
    }
    // The first message of this type whose accounts pass the check.
    QJsonObject WaitFor(const QString& type,
                        const std::function<bool(const QJsonObject&)>& check = {}) {
        QJsonObject found;
        // On a timeout the test is marked as failed and an empty object is returned, so callers
        // that go on to use the message should check for that first.
        const bool came = QTest::qWaitFor(
            [&] {
                for (const QJsonObject& message : m_messages) {
                    if (message.value("type"_L1).toString() == type && (!check || check(message))) {
                        found = message;
                        return true;
                    }
                }
                return false;
            },
            10000);
        EXPECT_TRUE(came) << "no message " << type.toStdString();
        return found;
    }
    QWebSocket m_socket;
    QList<QJsonObject> m_messages;
    bool m_closed = false;
};

// Name and count must match in the same entry. A message without "accounts" gives an empty array
// and so false; a missing count reads as 0.
bool HasAccount(const QJsonObject& message, const QString& name, qint64 battles) {
    for (const QJsonValue& account : message.value("accounts"_L1).toArray()) {
        if (account.toObject().value("name"_L1).toString() == name &&
            account.toObject().value("battles"_L1).toInteger() == battles)
            return true;
    }
    return false;
}

TEST_F(FleetPageTest, TheWebSocketLetsInOnlyThePagesOwnAndPushesWhatChanged) {
    const QString url = u"ws://127.0.0.1:%1/ws/accounts"_s.arg(m_server->Port());
    const QByteArray cookie = "xingye_fleet=" + kToken;
    struct Refused {
        const char* why;
        QByteArray cookie;
        QByteArray origin;
    };
    // Each case departs from the accepted connection below in one point: no cookie, a token of the
    // same length with other letters, a foreign origin, none at all, or another path. What is
    // refused can therefore be put down to that point.
    for (const Refused& refused :
         {Refused{"no token", {}, Origin().toLatin1()},
          Refused{"a wrong token", "xingye_fleet=" + QByteArray(64, 'd'), Origin().toLatin1()},
          Refused{"another site", cookie, "http://evil.example"}, Refused{"no origin", cookie, {}},
          Refused{"no such socket", cookie, Origin().toLatin1()}}) {
        SCOPED_TRACE(refused.why);
        // This case has a good cookie and origin and is told apart by its text; its path becomes
        // /ws/accounts-all.
        FeedClient client(QByteArray(refused.why) == "no such socket" ? url + u"-all"_s : url,
                          refused.cookie, refused.origin);
        EXPECT_TRUE(client.WaitForClose());
        // Being closed is not enough: no message may have slipped out before the close.
        EXPECT_TRUE(client.m_messages.isEmpty());
    }

    FeedClient page(url, cookie, Origin().toLatin1());
    // The first message tells of both accounts in full, with the 3 battles that SetUp wrote for a;
    // later ones carry changes.
    const QJsonObject first = page.WaitFor(u"accounts"_s);
    EXPECT_TRUE(HasAccount(first, u"a"_s, 3));
    EXPECT_EQ(first.value("accounts"_L1).toArray().size(), 2);
    EXPECT_FALSE(page.m_socket.property("closed").toBool());

    // A battle: only the account that changed is sent again.
    Write(m_a, u"battles"_s, "4");
    // The check asks for 4 battles because a "changed" message for some other figure of the
    // account may come first.
    const QJsonObject changed =
        page.WaitFor(u"changed"_s, [](const QJsonObject& m) { return HasAccount(m, u"a"_s, 4); });
    ASSERT_FALSE(changed.isEmpty());
    for (const QJsonValue& account : changed.value("accounts"_L1).toArray())
        EXPECT_NE(account.toObject().value("name"_L1).toString(), u"b"_s);

    // The status log of the account the page watches, then the lines added to it.
    Write(m_a, u"status.log"_s, "2027-01-04 08:00:00 登录成功\n");
    // The log is sent only for the account named here, and the first message holds the one line
    // already in the file.
    page.m_socket.sendTextMessage(u"{\"watch\":\"a\"}"_s);
    const QJsonObject log = page.WaitFor(u"log"_s);
    EXPECT_EQ(log.value("lines"_L1).toArray().size(), 1);
    QFile more(QDir(m_a).filePath(u"status.log"_s));
    ASSERT_TRUE(more.open(QIODevice::Append));
    more.write("2027-01-04 08:00:09 战斗第 1次\n");
    // Closing writes out the buffered line; without it the server might not see the line while the
    // test waits.
    more.close();
    // The first log message is still in the list, so the check passes over messages marked as a
    // reset and takes the one with added lines. It must hold one line, not the two now in the
    // file.
    const QJsonObject added =
        page.WaitFor(u"log"_s, [](const QJsonObject& m) { return !m.value("reset"_L1).toBool(); });
    ASSERT_EQ(added.value("lines"_L1).toArray().size(), 1);
    EXPECT_EQ(added.value("lines"_L1).toArray()[0].toString(), u"2027-01-04 08:00:09 战斗第 1次"_s);
    for (const QJsonObject& message : page.m_messages)
        EXPECT_FALSE(QJsonDocument(message).toJson().contains(kToken));
}

} // namespace
