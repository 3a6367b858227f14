// The sign-in helper and the client's side of it, each against the other's lines: the real helper
// driven through its standard input against the game simulator's login pages, and the client's
// SignInBrowser against a stand-in helper that writes prepared lines.

#include "app/sign_in_browser.h"
#include "demo/process_usage.h"
#include "sim/simulator.h"
#include "web/sign_in_messages.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace xy;
using namespace xy::signin;
using namespace Qt::StringLiterals;

namespace {

// The events a helper has written so far.
class EventLog {
public:
    void Read(QProcess& process) {
        for (const QByteArray& line : m_reader.Feed(process.readAllStandardOutput())) {
            if (auto event = DecodeEvent(line))
                events.append(*event);
            else
                malformed.append(line);
        }
    }
    bool HasNavigatedTo(const QString& address) const {
        for (const Event& event : events) {
            if (auto* n = std::get_if<Navigated>(&event); n && n->address == address)
                return true;
        }
        return false;
    }
    const CookieSet* CookieNamed(const QByteArray& name) const {
        for (const Event& event : events) {
            if (auto* c = std::get_if<CookieSet>(&event); c && c->cookie.name() == name)
                return c;
        }
        return nullptr;
    }
    QList<Event> events;
    QList<QByteArray> malformed;

private:
    LineReader m_reader;
};

// The helper shows the login page, reports every navigation and cookie of the sign-in, ignores
// malformed lines, and ends with all of its browser processes when told to close or when its
// input closes (the client ended or died).
TEST(SignInHelper, ReportsTheSignInAndEndsWithItsBrowser) {
    sim::Simulator simulator({.autoSignIn = true, .autoSignInDelayMs = 200});
    ASSERT_TRUE(simulator.StartInThread()) << simulator.ErrorText().toStdString();

    for (const bool closeCommand : {true, false}) {
        SCOPED_TRACE(closeCommand ? "close command" : "input closed");
        QProcess helper;
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        EventLog log;
        QObject::connect(&helper, &QProcess::readyReadStandardOutput, [&] { log.Read(helper); });
        helper.start(QStringLiteral(XY_SIGNIN_HELPER), {});
        ASSERT_TRUE(helper.waitForStarted(10000));
        helper.write("garbage\n" + QByteArray(kMaxLineLength + 10, 'x') + "\nopen\nwindow a b\n");
        helper.write(EncodeCommand(ShowWindow{u"星野王国挂机助手"_s, 697, 397, 230, 50, 50}));
        helper.write(EncodeCommand(OpenAddress{simulator.LoginPageUrl()}));

        ASSERT_TRUE(
            QTest::qWaitFor([&] { return log.HasNavigatedTo(simulator.LandingPageUrl()); }, 60000));
        EXPECT_TRUE(log.HasNavigatedTo(simulator.LoginPageUrl()));
        EXPECT_TRUE(log.malformed.isEmpty());
        // The session cookie that the sign-in sets, with the page it came from.
        const CookieSet* session = log.CookieNamed("xy_uin");
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->origin.host(), u"127.0.0.1"_s);
        EXPECT_EQ(session->cookie.path(), u"/"_s);

        const QList<qint64> processes = app::ProcessTree(helper.processId());
        EXPECT_GT(processes.size(), 1) << "the browser runs in processes of its own";
        if (closeCommand)
            helper.write(EncodeCommand(CloseWindow{}));
        else
            helper.closeWriteChannel();
        ASSERT_TRUE(helper.waitForFinished(30000));
        EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(helper.exitCode(), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return app::UsageOf(processes).processes == 0; }, 10000));
    }
}

// A stand-in helper: writes the given lines, then copies what it is told into a file until its
// input closes.
QString WriteStandInHelper(const QTemporaryDir& dir, const QByteArray& lines) {
    const QString script = dir.filePath(u"helper.sh"_s);
    QFile file(script);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\ncat <<'END'\n" + lines + "END\nexec cat > \"$0.input\"\n");
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return script;
}

TEST(SignInBrowser, ReadsTheHelpersEventsSkippingMalformedLinesAndClosesIt) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QNetworkCookie cookie("xy_session", "s3cr3t value");
    cookie.setDomain(u"127.0.0.1"_s);
    cookie.setPath(u"/"_s);
    const QUrl origin(u"http://127.0.0.1:8080/cgi-bin/ptlogin"_s);
    const QString landing = u"http://127.0.0.1:8080/iframe.html"_s;
    const QString script = WriteStandInHelper(
        dir, "navigated a b\n" + EncodeEvent(CookieSet{cookie, origin}) + "cookie x\n" +
                 EncodeEvent(Navigated{landing}) + "launch rockets\n");

    app::SignInBrowser browser(script);
    QSignalSpy navigated(&browser, &app::SignInBrowser::navigated);
    QSignalSpy cookies(&browser, &app::SignInBrowser::cookieReceived);
    QSignalSpy ended(&browser, &app::SignInBrowser::ended);
    browser.Start({u"caption"_s, 697, 397, 230, 50, 60}, u"http://login.test/cgi-bin/login"_s);

    ASSERT_TRUE(QTest::qWaitFor([&] { return navigated.size() == 1; }, 10000));
    EXPECT_EQ(navigated[0][0].toString(), landing);
    ASSERT_EQ(cookies.size(), 1);
    const auto received = cookies[0][0].value<QNetworkCookie>();
    EXPECT_EQ(received.name(), "xy_session");
    EXPECT_EQ(received.value(), "s3cr3t value");
    EXPECT_EQ(cookies[0][1].toUrl(), origin);
    EXPECT_TRUE(ended.isEmpty());

    browser.Close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.size() == 1; }, 10000));
    EXPECT_FALSE(browser.IsRunning());
    QTest::qWait(50);
    EXPECT_EQ(ended.size(), 1) << "ended is reported once";

    // What the helper was told: the window, the address, then close.
    QFile input(script + u".input"_s);
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    LineReader reader;
    const QList<QByteArray> lines = reader.Feed(input.readAll());
    ASSERT_EQ(lines.size(), 3);
    const auto window = DecodeCommand(lines[0]);
    ASSERT_TRUE(window && std::holds_alternative<ShowWindow>(*window));
    EXPECT_EQ(std::get<ShowWindow>(*window).opacity, 230);
    EXPECT_EQ(std::get<ShowWindow>(*window).top, 60);
    const auto open = DecodeCommand(lines[1]);
    ASSERT_TRUE(open && std::holds_alternative<OpenAddress>(*open));
    EXPECT_EQ(std::get<OpenAddress>(*open).address, u"http://login.test/cgi-bin/login"_s);
    const auto close = DecodeCommand(lines[2]);
    EXPECT_TRUE(close && std::holds_alternative<CloseWindow>(*close));
}

struct RootCase {
    const char* name;
    bool root;
    QStringList environment; // NAME=value
    bool refused;
};

class SignInBrowserAsRoot : public testing::TestWithParam<RootCase> {};

// As root the browser runs only with its sandbox switched off by the player; refused, it is said
// why and what to do.
TEST_P(SignInBrowserAsRoot, RunsOnlyWithTheSandboxSwitchedOff) {
    const RootCase& c = GetParam();
    QProcessEnvironment environment;
    for (const QString& entry : c.environment)
        environment.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    const QString refusal = app::SignInBrowser::RefusalFor(c.root, environment);
    EXPECT_EQ(!refusal.isEmpty(), c.refused) << refusal.toStdString();
    if (c.refused) {
        EXPECT_TRUE(refusal.contains(u"不能以 root 身份运行"_s));
        EXPECT_TRUE(refusal.contains(u"QTWEBENGINE_DISABLE_SANDBOX=1"_s));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SignInBrowserAsRoot,
    testing::Values(
        RootCase{"a_user", false, {}, false}, RootCase{"root", true, {}, true},
        RootCase{
            "root_with_other_flags", true, {u"QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu"_s}, true},
        RootCase{"root_with_the_switch_at_0", true, {u"QTWEBENGINE_DISABLE_SANDBOX=0"_s}, true},
        RootCase{"root_with_the_sandbox_off", true, {u"QTWEBENGINE_DISABLE_SANDBOX=1"_s}, false},
        RootCase{"root_with_no_sandbox_flag",
                 true,
                 {u"QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --no-sandbox"_s},
                 false}),
    [](const testing::TestParamInfo<RootCase>& info) { return std::string(info.param.name); });

} // namespace
