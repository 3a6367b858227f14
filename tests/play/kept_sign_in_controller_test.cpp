// The kept sign-in at a start, without a window: the zone login with the kept cookies, and when
// it gives no key, the login page tells a closed game or a network that is down from a sign-in
// the server no longer knows. Only the last asks for a sign-in.

#include "app/service_settings.h"
#include "net/packet_log.h"
#include "play/kept_sign_in_controller.h"
#include "session/status_log.h"
#include "tests/sim/sim_test_support.h"
#include "web/cookie_store.h"
#include "web/kept_sign_in.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace xy {
namespace {

using Start = play::KeptSignInController::Start;

// The simulator's cookies of a sign-in with 记住我, as the file keeps them.
QByteArray KeptLinesOf(const QByteArray& cookieHeader) {
    // The expiry lies one hour ahead, so the lines are still valid when the kept file is read back
    // in the same test.
    const QByteArray expiry = QByteArray::number(QDateTime::currentSecsSinceEpoch() + 3600);
    QByteArray lines = "# kept\n";
    // sizeof counts the closing null as well: "Cookie: " gives 9, minus 1 leaves 8, the length of
    // the header name with its colon and space. The rest is split at the semicolons, so a=1; b=2
    // becomes two pairs, the second trimmed of its leading space.
    for (QByteArray pair : cookieHeader.mid(int(sizeof "Cookie: ") - 1).split(';')) {
        pair = pair.trimmed();
        const qsizetype equals = pair.indexOf('=');
        // A piece without a name is dropped, such as the empty one after a closing semicolon. Only
        // the first equals sign divides, so a value may hold more of them.
        if (equals > 0)
            lines += "127.0.0.1\tFALSE\t/\tFALSE\t" + expiry + '\t' + pair.left(equals) + '\t' +
                     pair.mid(equals + 1) + '\n';
    }
    return lines;
}

struct StartCase {
    const char* name;
    std::function<void(sim::Simulator&)> before;
    Start expected;
};

class KeptSignInAtStart : public testing::TestWithParam<StartCase> {};

TEST_P(KeptSignInAtStart, AKeyLessAnswerIsTakenForWhatTheLoginPageSays) {
    // The cookie store is one instance for the whole process, so cookies left by an earlier test
    // could otherwise take part in this sign-in.
    CookieStore::Instance().Clear();
    sim::Simulator simulator{sim::SimulatorOptions{}};
    ASSERT_TRUE(simulator.StartInThread()) << simulator.ErrorText().toStdString();
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config.ini"));
    ASSERT_TRUE(simulator.WriteClientConfig(config));
    const app::ServiceSettings services = app::LoadServiceSettings(config);
    {
        QFile file(QDir(dir.path()).filePath(KeptSignIn::FileName()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(KeptLinesOf(sim::test::SignIn(simulator)));
        file.close();
        ASSERT_TRUE(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    // The case changes the server only after the cookies were made and written: SignIn needs a
    // running simulator, and the Expired case needs cookies of a session that was once good.
    GetParam().before(simulator);

    PacketLog packetLog;
    StatusLog log;
    play::KeptSignInController kept({dir.path(),
                                     {services.loginHost, services.gameSite, services.webApiHost},
                                     services.webApiHost.toStdString(),
                                     MakeSignInPages(services.loginHost, services.gameSite)},
                                    packetLog, log);
    const play::KeptSignInController::StartResult result = kept.SignInAtStart();
    EXPECT_EQ(result.outcome, GetParam().expected) << result.line.toStdString();
    // Two truths are compared, so the check works both ways: the line must speak of a lapsed
    // sign-in for Expired and must not for NotNow or SignedIn.
    EXPECT_EQ(result.outcome == Start::Expired, result.line.contains(QStringLiteral("已失效")))
        << result.line.toStdString();
    const std::optional<LoginValues> login = kept.TakeLogin();
    // NotNow still hands over login values, though with an empty key, while Expired hands over
    // none. For GameClosed has_value is true here, and the next check compares false with false.
    EXPECT_EQ(login.has_value(), GetParam().expected != Start::Expired);
    EXPECT_EQ(login && !login->loginKey.empty(), GetParam().expected == Start::SignedIn);
    CookieStore::Instance().Clear();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptSignInAtStart,
    testing::Values(StartCase{"Known", [](sim::Simulator&) {}, Start::SignedIn},
                    StartCase{"GameClosed",
                              [](sim::Simulator& simulator) { simulator.SetGameClosed(true); },
                              Start::NotNow},
                    StartCase{"Expired",
                              [](sim::Simulator& simulator) { simulator.ExpireWebSession(); },
                              Start::Expired},
                    StartCase{"NetworkDown", [](sim::Simulator& simulator) { simulator.Stop(); },
                              Start::NotNow}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace xy
