// The wait for a sign-in file without any window, as a client without a display runs it: what a
// handed-in sign-in must be (the game's hosts only, cookie lines, something still valid), a file
// put into the watched folder taken at once, and a refusal (by its form or by the game) that
// leaves the cookie jar and the wait as they were.

#include "app/service_settings.h"
#include "net/packet_log.h"
#include "play/kept_sign_in_controller.h"
#include "play/sign_in_request.h"
#include "play/sign_in_wait.h"
#include "session/status_log.h"
#include "web/cookie_store.h"
#include "web/kept_sign_in.h"

#include "sim/simulator.h"
#include "tests/support/news_recorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace xy {
namespace {

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct CheckCase {
    const char* name;
    QByteArray bytes;
    const char* problem; // empty: taken
};

class OfferedSignIn : public testing::TestWithParam<CheckCase> {};

TEST_P(OfferedSignIn, IsTakenOnlyWhenItIsTheGamesOwnAndStillValid) {
    const KeptSignIn kept(QStringLiteral("/nowhere"), {QStringLiteral("127.0.0.1:8080")});
    const KeptSignIn::Offered offered = kept.Check(GetParam().bytes);
    const QString problem = QString::fromUtf8(GetParam().problem);
    if (problem.isEmpty()) {
        EXPECT_TRUE(offered.problem.isEmpty()) << offered.problem.toStdString();
        EXPECT_FALSE(offered.lines.empty());
    } else {
        // The table gives only a part of the message. A refusal hands back no lines at all, even
        // where some were good: another_site starts with the valid kGood and still yields none.
        EXPECT_TRUE(offered.problem.contains(problem)) << offered.problem.toStdString();
        EXPECT_TRUE(offered.lines.empty());
    }
}

// kGood is built from this at start-up, and such objects are initialised in the order of their
// definition, so this one must stay above it.
const QByteArray kLater = "4102444800"; // 2100
// The #HttpOnly_ prefix starts like a comment but marks a cookie line: the good case has no other
// cookie, while only_comments is refused for having none.
const QByteArray kGood = "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t" + kLater + "\txy_skey\tabc\n";

INSTANTIATE_TEST_SUITE_P(
    Table, OfferedSignIn,
    testing::Values(
        CheckCase{"good", "# kept\n" + kGood, ""},
        CheckCase{"good_with_crlf", "# kept\r\n" + kGood.chopped(1) + "\r\n", ""},
        CheckCase{"empty", "", "没有本游戏网站的登录"},
        CheckCase{"only_comments", "# nothing\n", "没有本游戏网站的登录"},
        CheckCase{"garbage", "hello world\n", "第 1 行不是 cookie 行"},
        CheckCase{"binary", QByteArray("\x00\xff\xfe", 3), "不是文字"},
        CheckCase{"huge", QByteArray(KeptSignIn::kReadLimit + 1, '#'), "大于 64 KiB"},
        CheckCase{"another_site", kGood + "example.com\tFALSE\t/\tFALSE\t" + kLater + "\tid\tx\n",
                  "第 2 行是别的网站（example.com）"},
        CheckCase{"expired", "127.0.0.1\tFALSE\t/\tFALSE\t1000000000\txy_skey\tabc\n", "已过期"},
        CheckCase{"no_expiry_number", "127.0.0.1\tFALSE\t/\tFALSE\tsoon\txy_skey\tabc\n",
                  "不是 cookie 行"}),
    [](const testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

class SignInWaitCore : public testing::Test {
protected:
    void SetUp() override {
        CookieStore::Instance().Clear();
        ASSERT_TRUE(simulator.StartInThread()) << simulator.ErrorText().toStdString();
        const QString config = dir.filePath(QStringLiteral("config.ini"));
        ASSERT_TRUE(simulator.WriteClientConfig(config));
        const app::ServiceSettings services = app::LoadServiceSettings(config);
        // The work folder is apart from dir itself, where the config and the sign-in made
        // elsewhere lie, so the wait is given only what a test puts there. It is made here because
        // QFile creates no folders.
        work = dir.filePath(QStringLiteral("work"));
        ASSERT_TRUE(QDir().mkpath(work));
        kept = std::make_unique<play::KeptSignInController>(
            play::KeptSignInController::Settings{
                work,
                {services.loginHost, services.gameSite, services.webApiHost},
                services.webApiHost.toStdString(),
                MakeSignInPages(services.loginHost, services.gameSite)},
            packetLog, log);
        newsSink.store(&news);
        wait = std::make_unique<play::SignInWait>(*kept, work, log, newsSink);
        QObject::connect(wait.get(), &play::SignInWait::signedIn,
                         [this](bool gameOpen, const QString&) { taken = gameOpen ? 1 : 2; });
    }
    void TearDown() override {
        // wait was built on *kept, so it goes first; both go before the logs and the sink they
        // were given, which the fixture destroys later.
        wait.reset();
        kept.reset();
        CookieStore::Instance().Clear();
    }
    // Gives the bytes of a real sign-in at the simulator, written outside the work folder so that
    // making one does not itself hand it to the wait.
    QByteArray SignInMadeElsewhere() {
        const QString elsewhere = dir.filePath(QStringLiteral("desktop"));
        EXPECT_TRUE(simulator.WriteSignIn(elsewhere));
        return Read(QDir(elsewhere).filePath(KeptSignIn::FileName()));
    }

    QTemporaryDir dir;
    QString work;
    sim::Simulator simulator{sim::SimulatorOptions{}};
    PacketLog packetLog;
    StatusLog log;
    test::NewsRecorder news;
    std::atomic<PlayerNewsSink*> newsSink{nullptr};
    std::unique_ptr<play::KeptSignInController> kept;
    std::unique_ptr<play::SignInWait> wait;
    int taken = 0; // 1 signed in, 2 signed in while the game is closed
};

TEST_F(SignInWaitCore, AFilePutIntoTheFolderIsTakenAtOnce) {
    wait->Begin(QStringLiteral("工作文件夹里没有保存的登录"));
    EXPECT_TRUE(wait->Waiting());
    ASSERT_EQ(news.Count(QStringLiteral("sign-in-needed")), 1);
    EXPECT_EQ(news.Told().back().reason, QStringLiteral("waiting"));
    const QByteArray good = SignInMadeElsewhere();
    QFile file(QDir(work).filePath(KeptSignIn::FileName()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(good);
    file.close();
    // qWaitFor runs the event loop while it waits; the signedIn handler sets taken and so ends it,
    // or the test fails after 40 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return taken != 0; }, 40000));
    EXPECT_EQ(taken, 1);
    EXPECT_FALSE(wait->Waiting());
    const std::optional<LoginValues> login = kept->TakeLogin();
    ASSERT_TRUE(login.has_value());
    EXPECT_FALSE(login->loginKey.empty());
}

TEST_F(SignInWaitCore, ARefusedOfferLeavesTheJarAndTheWaitAsTheyWere) {
    wait->Begin(QStringLiteral("保存的登录已失效"));
    // A line of its own in the jar makes the later comparison count: two empty jars would be equal
    // even if a refusal had cleared it.
    CookieStore::Instance().AddLine("127.0.0.1\tFALSE\t/\tFALSE\t4102444800\tolder\tone");
    const std::vector<QByteArray> before = CookieStore::Instance().Lines();
    // Drops the news told by Begin, so the count of 3 below is one for each refusal: two malformed
    // offers and one the game turns down.
    news.Clear();
    const QString garbage = wait->Offer("not a sign-in\n");
    EXPECT_TRUE(garbage.contains(QStringLiteral("不是 cookie 行"))) << garbage.toStdString();
    // The same over the channel: the refusal is the answer's error.
    control::Request request;
    request.kind = control::RequestKind::SignIn;
    request.cookies = QStringLiteral("not a sign-in either\n");
    const QJsonObject answer = play::SignInAnswer(*wait, request);
    EXPECT_FALSE(answer.value(QStringLiteral("ok")).toBool());
    EXPECT_TRUE(answer.value(QStringLiteral("error"))
                    .toString()
                    .contains(QStringLiteral("不是 cookie 行")));
    // Made before the session expires: its form is still good, so it is turned down by the game's
    // answer and not by the check of its lines.
    const QByteArray stale = SignInMadeElsewhere();
    simulator.ExpireWebSession();
    const QString refused = wait->Offer(stale);
    EXPECT_TRUE(refused.contains(QStringLiteral("不再接受"))) << refused.toStdString();
    EXPECT_TRUE(wait->Waiting());
    EXPECT_EQ(CookieStore::Instance().Lines(), before);
    ASSERT_EQ(news.Count(QStringLiteral("sign-in-needed")), 3);
    EXPECT_EQ(news.Told().back().reason, QStringLiteral("refused"));
    QTest::qWait(50);
    EXPECT_EQ(taken, 0);
    // Nothing of what was offered is written.
    EXPECT_FALSE(QFile::exists(QDir(work).filePath(KeptSignIn::FileName())));

    // Not waiting: an offer is no sign-in.
    const QString good = wait->Offer(SignInMadeElsewhere());
    EXPECT_TRUE(good.isEmpty()) << good.toStdString();
    EXPECT_FALSE(wait->Waiting());
    // Whether a sign-in is wanted comes before its form: x is no cookie line, yet the answer
    // speaks only of the need.
    EXPECT_EQ(wait->Offer("x"), QStringLiteral("客户端现在不需要登录"));
}

} // namespace
} // namespace xy
