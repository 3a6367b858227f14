// The built programs as a player or a service manager meets them: the help, the version and a
// wrong command line on a machine without a display; what stops a first run, said once; a client
// that nobody can click for never waits on a box and ends with the code that says why; and an
// end signal that comes while a box waits.

#include "sim/simulator.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

struct ProgramRun {
    bool finished = false;
    int code = -1;
    QString out;
    QString err;
};

// Without a display: no X11, no Wayland, and no platform chosen for Qt.
QProcessEnvironment WithoutDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
        environment.remove(name);
    return environment;
}

// Windows that show nowhere, and the sign-in helper's browser as the tests' user may run it.
QProcessEnvironment Offscreen() {
    QProcessEnvironment environment = WithoutDisplay();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
    environment.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_s, u"--disable-gpu --no-sandbox"_s);
    return environment;
}

ProgramRun RunProgram(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment = WithoutDisplay(),
                      int timeoutMs = 20000) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProgramRun run;
    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

const QString kClient = QStringLiteral(XY_CLIENT_PROGRAM);
const QString kSimulator = QStringLiteral(XY_SIM_PROGRAM);
const QString kCtl = QStringLiteral(XY_CTL_PROGRAM);

struct ProgramCase {
    QString program;
    QString name;
    QList<int> exitCodes;
};

class EveryProgram : public testing::TestWithParam<ProgramCase> {};

TEST_P(EveryProgram, HelpVersionAndWrongArgumentsNeedNoDisplay) {
    const ProgramCase& p = GetParam();

    const ProgramRun help = RunProgram(p.program, {u"--help"_s});
    ASSERT_TRUE(help.finished);
    EXPECT_EQ(help.code, 0) << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith(u"用法：%1 [选项]\n"_s.arg(p.name))) << help.out.toStdString();
    EXPECT_EQ(help.out.split(u'\n')[1].isEmpty(), false) << "a line that says what it does";
    EXPECT_TRUE(help.out.contains(u"\n选项：\n"_s));
    EXPECT_TRUE(help.out.contains(u"  --version"_s));
    const qsizetype exits = help.out.indexOf(u"\n退出码：\n"_s);
    ASSERT_GT(exits, 0) << help.out.toStdString();
    for (int code : p.exitCodes)
        EXPECT_TRUE(help.out.mid(exits).contains(u"\n  %1  "_s.arg(code))) << code;
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();

    const ProgramRun version = RunProgram(p.program, {u"--version"_s});
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, u"%1 %2\n"_s.arg(p.name, QStringLiteral(XY_PROJECT_VERSION)));

    for (const QStringList& wrong :
         {QStringList{u"--no-such-option"_s}, QStringList{u"-q"_s}, QStringList{u"stray"_s}}) {
        const ProgramRun run = RunProgram(p.program, wrong);
        SCOPED_TRACE(wrong.join(u' ').toStdString());
        EXPECT_EQ(run.code, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(p.name + u": "_s)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(u"\n用法：%1 [选项]\n"_s.arg(p.name)))
            << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, EveryProgram,
    testing::Values(ProgramCase{kClient, u"xingye"_s, {0, 1, 2, 3, 4, 5, 6, 7}},
                    ProgramCase{kSimulator, u"xingye-sim"_s, {0, 1, 2}}),
    [](const auto& info) {
        return info.param.name == u"xingye"_s ? std::string("Client") : std::string("Simulator");
    });

class FirstRun : public testing::Test {
protected:
    // A home of its own, so that the default working folder is this test's.
    QProcessEnvironment Home(QProcessEnvironment environment) const {
        environment.insert(u"HOME"_s, home.path());
        environment.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
        return environment;
    }

    QTemporaryDir home;
};

TEST_F(FirstRun, ABareClientWithoutConfigNamesTheFileAndTheExample) {
    const ProgramRun run = RunProgram(kClient, {}, Home(WithoutDisplay()));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.code, 2) << run.err.toStdString();
    const QString config = QDir(home.filePath(u"data/MoLan"_s)).filePath(u"config.ini"_s);
    EXPECT_TRUE(run.err.contains(config)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(u"dist/config.ini.example"_s)) << run.err.toStdString();
    EXPECT_EQ(run.err.count(u'\n'), 1) << "said once, on one line: " << run.err.toStdString();
    EXPECT_FALSE(run.err.contains(u"更新"_s));
}

TEST_F(FirstRun, WithoutADisplayTheClientSaysSoInsteadOfAborting) {
    QFile config(home.filePath(u"config.ini"_s));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[services]\n");
    config.close();
    const ProgramRun run = RunProgram(
        kClient, {u"--workdir"_s, home.filePath(u"work"_s), u"--config"_s, config.fileName()},
        Home(WithoutDisplay()));
    EXPECT_EQ(run.code, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(u"没有可用的显示"_s)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(u"xvfb-run"_s));
}

// The example copied and left as it is: its placeholder addresses are said at once, with or
// without a display and nobody to click, instead of a failed update check.
TEST_F(FirstRun, TheExampleConfigLeftUnchangedIsSaidAndEndsWithTwo) {
    const QString config = home.filePath(u"config.ini"_s);
    ASSERT_TRUE(QFile::copy(QStringLiteral(XY_SOURCE_DIR) + u"/dist/config.ini.example"_s, config));
    for (const QProcessEnvironment& environment : {WithoutDisplay(), Offscreen()}) {
        const ProgramRun run = RunProgram(kClient,
                                          {u"--workdir"_s, home.filePath(u"new/work"_s),
                                           u"--config"_s, config, u"--unattended"_s},
                                          Home(environment));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.code, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.startsWith(
            u"xingye: config.ini 里还是例子中的占位地址，请填上真实地址 "_s + config + u"："_s))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(u"login_host"_s)) << run.err.toStdString();
        EXPECT_EQ(run.err.count(u'\n'), 1) << run.err.toStdString();
        EXPECT_FALSE(run.err.contains(u"更新"_s)) << run.err.toStdString();
    }
}

TEST_F(FirstRun, AWorkingFolderThatIsAFileIsSaidOnceAndEndsWithTwo) {
    QFile file(home.filePath(u"not-a-folder"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // With a display the same words come in a box as well, which would wait here for a click.
    for (const QProcessEnvironment& environment : {WithoutDisplay(), Offscreen()}) {
        const ProgramRun run = RunProgram(
            kClient, {u"--workdir"_s, file.fileName(), u"--unattended"_s}, Home(environment));
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.code, 2) << run.err.toStdString();
        EXPECT_EQ(run.err.count(u"不是文件夹"_s), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(file.fileName()));
        EXPECT_FALSE(run.err.contains(u"不可写"_s)) << run.err.toStdString();
    }
}

// A client against the simulator, in a working folder of this test's.
class ClientOnSimulator : public testing::Test {
protected:
    void Start(sim::SimulatorOptions options,
               const std::function<void(QByteArray&)>& editConfig = {}) {
        simulator = std::make_unique<sim::Simulator>(options);
        ASSERT_TRUE(simulator->StartInThread()) << simulator->ErrorText().toStdString();
        config = dir.filePath(u"config.ini"_s);
        ASSERT_TRUE(simulator->WriteClientConfig(config));
        if (editConfig) {
            QFile file(config);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QByteArray text = file.readAll();
            editConfig(text);
            file.resize(0);
            file.write(text);
        }
        // As a new player's: neither it nor the folder above it exists yet.
        folder = dir.filePath(u"players/work"_s);
    }

    void TearDown() override {
        if (client.state() != QProcess::NotRunning) {
            client.kill();
            client.waitForFinished(5000);
        }
    }

    void Launch(const QStringList& extra) {
        client.setProcessEnvironment(Offscreen());
        client.start(kClient, QStringList{u"--workdir"_s, folder, u"--config"_s, config} + extra);
        ASSERT_TRUE(client.waitForStarted(10000));
    }

    // The code it ended with, or -1 when it did not end within the time.
    int EndCode(int timeoutMs) {
        if (!client.waitForFinished(timeoutMs))
            return -1;
        return client.exitStatus() == QProcess::NormalExit ? client.exitCode() : -2;
    }

    QString Stderr() { return QString::fromUtf8(client.readAllStandardError()); }

    QTemporaryDir dir;
    QString config;
    QString folder;
    std::unique_ptr<sim::Simulator> simulator;
    QProcess client;
};

// Logging out or systemctl stop while the update question waits: the box goes and the client
// ends, at once.
TEST_F(ClientOnSimulator, AnEndSignalEndsTheClientWhileTheUpdateQuestionWaits) {
    sim::SimulatorOptions options;
    options.versionText = u"1.1"_s;
    Start(options);
    Launch({});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return simulator->WebCallCount("/update/3.txt") > 0; }, 20000));
    // The box is up and waiting for a click.
    EXPECT_EQ(EndCode(1500), -1) << Stderr().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(client.processId()), SIGTERM), 0);
    EXPECT_EQ(EndCode(5000), 0) << Stderr().toStdString();
}

struct NobodyCase {
    const char* name;
    QStringList arguments;
};

class NobodyToClick : public ClientOnSimulator, public testing::WithParamInterface<NobodyCase> {};

// Another client in the folder and a new version: said on stderr, and the client ends at once with
// the code of each instead of waiting on a box nobody sees.
TEST_P(NobodyToClick, NoBoxWaitsAndEachEndHasItsCode) {
    sim::SimulatorOptions options;
    options.versionText = u"1.1"_s;
    Start(options);
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QLockFile other(QDir(folder).filePath(u"xingye.lock"_s));
        ASSERT_TRUE(other.tryLock(0));
        Launch(GetParam().arguments);
        EXPECT_EQ(EndCode(15000), 3);
        const QString err = Stderr();
        EXPECT_TRUE(err.contains(u"另一个星野王国挂机助手正在使用工作文件夹"_s))
            << err.toStdString();
        EXPECT_TRUE(err.contains(folder)) << err.toStdString();
    }
    Launch(GetParam().arguments);
    EXPECT_EQ(EndCode(15000), 7);
    const QString err = Stderr();
    EXPECT_TRUE(err.contains(u"xingye: 有新版本 V1.1（当前版本 V1.0），请先更新再启动"_s))
        << err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Options, NobodyToClick,
                         testing::Values(NobodyCase{"Unattended", {u"--unattended"_s}},
                                         NobodyCase{"StartedForALoop", {u"--start"_s, u"wild"_s}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Started to play a plan that cannot run (a bad line of a megabyte, a bad end; or no plan): the
// client says each line on stderr, briefly, and ends with 2 instead of idling.
TEST_F(ClientOnSimulator, AStartWithABadPlanEndsWithTwoAndSaysTheLines) {
    Start(sim::SimulatorOptions{});
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile plan(QDir(folder).filePath(u"plan.ini"_s));
        ASSERT_TRUE(plan.open(QIODevice::WriteOnly));
        plan.write(QByteArray(1'000'000, 'x') + "\n[task1]\nkind = wild\nuntil = soon\n");
    }
    Launch({u"--start"_s, u"plan"_s});
    EXPECT_EQ(EndCode(20000), 2);
    const QString err = Stderr();
    EXPECT_TRUE(err.contains(u"xingye: --start plan: 计划文件 plan.ini 第 1 行：无法理解“xxxx"_s))
        << err.left(400).toStdString();
    EXPECT_TRUE(err.contains(u"第 4 行：until“soon”无效"_s)) << err.left(400).toStdString();
    EXPECT_TRUE(err.contains(u"计划文件有误，计划不会运行"_s));
    EXPECT_LT(err.size(), 2000);

    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(u"plan.ini"_s)));
    Launch({u"--start"_s, u"plan"_s});
    EXPECT_EQ(EndCode(20000), 2);
    EXPECT_TRUE(Stderr().contains(u"xingye: --start plan: 计划里没有任务"_s));
}

// With someone at the machine the box is still there and waits.
TEST_F(ClientOnSimulator, SomeoneAtTheMachineStillGetsTheBox) {
    Start(sim::SimulatorOptions{});
    ASSERT_TRUE(QDir().mkpath(folder));
    QLockFile other(QDir(folder).filePath(u"xingye.lock"_s));
    ASSERT_TRUE(other.tryLock(0));
    Launch({});
    EXPECT_EQ(EndCode(2000), -1) << "the box waits for OK";
    EXPECT_TRUE(Stderr().contains(u"另一个星野王国挂机助手正在使用工作文件夹"_s));
    // An end signal does not wait for the click either.
    ASSERT_EQ(::kill(static_cast<pid_t>(client.processId()), SIGTERM), 0);
    EXPECT_EQ(EndCode(5000), 0);
}

// A new player's folder, with the folder above it missing too: made for the user alone before the
// client takes its lock and opens its channel, so that xingye-ctl finds the client from the start
// and a second client in the same folder is turned away.
TEST_F(ClientOnSimulator, ANewFolderIsMadeBeforeItsLockAndItsChannel) {
    sim::SimulatorOptions options;
    options.autoSignIn = true;
    options.autoSignInDelayMs = 200;
    Start(options);
    ASSERT_FALSE(QFileInfo::exists(QFileInfo(folder).absolutePath()));
    Launch({u"--unattended"_s});
    ProgramRun status;
    const bool answered = QTest::qWaitFor(
        [&] {
            status = RunProgram(kCtl, {u"status"_s, u"--json"_s, folder});
            return status.code == 0;
        },
        30000);
    ASSERT_TRUE(answered) << status.out.toStdString() << status.err.toStdString()
                          << Stderr().toStdString();
    EXPECT_TRUE(status.out.contains(u"\"running\": true"_s)) << status.out.toStdString();
    for (const QString& made : {QFileInfo(folder).absolutePath(), folder}) {
        struct stat info {};
        ASSERT_EQ(::stat(made.toLocal8Bit().constData(), &info), 0) << made.toStdString();
        EXPECT_EQ(info.st_mode & 07777, 0700u) << made.toStdString();
    }

    QProcess second;
    second.setProcessEnvironment(Offscreen());
    second.start(kClient, {u"--workdir"_s, folder, u"--config"_s, config, u"--unattended"_s});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 3);
    EXPECT_TRUE(QString::fromUtf8(second.readAllStandardError())
                    .contains(u"另一个星野王国挂机助手正在使用工作文件夹"_s));
    const QString err = Stderr();
    EXPECT_FALSE(err.contains(u"无法创建"_s)) << err.toStdString();
}

// Started as root without the browser's sandbox switched off: the browser would end at once and
// the client with it, silently and with 0. It says why instead, and ends with 2.
TEST_F(ClientOnSimulator, AsRootTheSignInBrowserIsRefusedInWords) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only as root";
    Start(sim::SimulatorOptions{});
    QProcessEnvironment environment = Offscreen();
    environment.remove(u"QTWEBENGINE_DISABLE_SANDBOX"_s);
    environment.insert(u"QTWEBENGINE_CHROMIUM_FLAGS"_s, u"--disable-gpu"_s);
    client.setProcessEnvironment(environment);
    // Started for a loop, with nothing kept: the sign-in window is what it opens.
    client.start(kClient, {u"--workdir"_s, folder, u"--config"_s, config, u"--start"_s, u"wild"_s});
    ASSERT_TRUE(client.waitForStarted(10000));
    EXPECT_EQ(EndCode(30000), 2);
    const QString err = Stderr();
    EXPECT_TRUE(err.contains(u"xingye: 登录窗口的浏览器不能以 root 身份运行"_s))
        << err.toStdString();
    EXPECT_TRUE(err.contains(u"QTWEBENGINE_DISABLE_SANDBOX=1"_s)) << err.toStdString();
}

// A closed game port, unattended: the host and port it tried and the setting to check, on stderr,
// and the code for no connection.
TEST_F(ClientOnSimulator, AClosedGamePortNamesWhatItTriedOnStderr) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QByteArray port = QByteArray::number(closed.serverPort());
    closed.close();
    sim::SimulatorOptions options;
    options.autoSignIn = true;
    options.autoSignInDelayMs = 200;
    Start(options, [&](QByteArray& ini) {
        ini.replace(QByteArray("zone_port="), "zone_port=" + port + "\n; was=");
    });
    // Signed in beforehand, as a server's folder is.
    ASSERT_TRUE(simulator->WriteSignIn(folder));
    Launch({u"--unattended"_s});
    EXPECT_EQ(EndCode(90000), 5);
    const QString err = Stderr();
    EXPECT_TRUE(err.contains(u"与服务器连接失败 连接 127.0.0.1:%1 失败，请检查网络和 config.ini 的 "
                             u"zone_host 与 zone_port。"_s.arg(QString::fromLatin1(port))))
        << err.toStdString();
}

} // namespace

namespace {

// A desktop sign-in made only to be kept: the sign-in window, the file written for the user alone,
// the end with 0, and nothing played (no zone login on the simulator's record).
TEST_F(ClientOnSimulator, SignInOnlyKeepsTheSignInAndEndsWithoutPlaying) {
    sim::SimulatorOptions options;
    options.autoSignIn = true;
    options.autoSignInDelayMs = 200;
    Start(options);
    Launch({u"--sign-in-only"_s});
    EXPECT_EQ(EndCode(60000), 0) << Stderr().toStdString();
    const QString kept = QDir(folder).filePath(u"sign-in.cookies"_s);
    struct stat info {};
    ASSERT_EQ(::lstat(kept.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(simulator->WebCallCount("/fcgi-bin/login2"), 0);
    EXPECT_TRUE(simulator->Connections().empty());
    const QString out = QString::fromUtf8(client.readAllStandardOutput());
    EXPECT_TRUE(out.contains(u"登录已保存到 "_s + kept)) << out.toStdString();
    for (const QByteArray& value : simulator->CookieValuesSet())
        EXPECT_FALSE(out.contains(QString::fromUtf8(value)));
}

// --unattended with nothing kept: the channel says sign-in-needed and nothing ends; the file
// handed over with xingye-ctl sign-in is taken and the client plays. Told to end instead, a kept
// file it cannot use ends it with 6 at once.
TEST_F(ClientOnSimulator, AnUnattendedClientWaitsForTheSignInThatXingyeCtlHandsOver) {
    Start(sim::SimulatorOptions{});
    Launch({u"--unattended"_s});
    const auto phase = [&] {
        const ProgramRun status = RunProgram(kCtl, {u"status"_s, u"--json"_s, folder});
        const qsizetype at = status.out.indexOf(u"\"phase\": \""_s);
        return at < 0 ? QString() : status.out.mid(at + 10).section(u'"', 0, 0);
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return phase() == u"sign-in-needed"_s; }, 30000))
        << Stderr().toStdString();
    // The line may reach us a moment after the channel has told the phase.
    QString err;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            err += Stderr();
            return err.contains(u"xingye --sign-in-only"_s);
        },
        10000))
        << err.toStdString();
    EXPECT_EQ(EndCode(0), -1);

    const QString desktop = dir.filePath(u"desktop"_s);
    ASSERT_TRUE(simulator->WriteSignIn(desktop));
    const ProgramRun handed = RunProgram(
        kCtl, {u"sign-in"_s, folder, u"--cookies"_s, QDir(desktop).filePath(u"sign-in.cookies"_s)},
        WithoutDisplay(), 60000);
    EXPECT_EQ(handed.code, 0) << handed.err.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return phase() == u"logged-in"_s; }, 30000));
    EXPECT_EQ(simulator->WebCallCount("/cgi-bin/login"), 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(client.processId()), SIGTERM), 0);
    EXPECT_EQ(EndCode(10000), 0);

    // A kept file that others may read, told to end then: 6 at once.
    ASSERT_TRUE(QFile::setPermissions(QDir(folder).filePath(u"sign-in.cookies"_s),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ReadOther));
    Launch({u"--unattended"_s, u"--exit-when-sign-in-needed"_s});
    EXPECT_EQ(EndCode(30000), 6) << Stderr().toStdString();
}

// While it waits for a sign-in it still ends when told: SIGTERM (systemctl stop) or a quit
// request, with 0.
TEST_F(ClientOnSimulator, AClientWaitingForASignInEndsWhenTold) {
    Start(sim::SimulatorOptions{});
    for (const bool bySignal : {true, false}) {
        SCOPED_TRACE(bySignal ? "SIGTERM" : "xingye-ctl quit");
        Launch({u"--unattended"_s});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return RunProgram(kCtl, {u"status"_s, u"--json"_s, folder})
                    .out.contains(u"\"phase\": \"sign-in-needed\""_s);
            },
            30000))
            << Stderr().toStdString();
        if (bySignal)
            ASSERT_EQ(::kill(static_cast<pid_t>(client.processId()), SIGTERM), 0);
        else
            EXPECT_EQ(RunProgram(kCtl, {u"quit"_s, folder}).code, 0);
        EXPECT_EQ(EndCode(10000), 0) << Stderr().toStdString();
    }
}

// xingye-sim --write-sign-in DIR=ACCOUNT, as the measuring script starts it: the file is there,
// the user's alone, once the simulator says so.
TEST(SimulatorProgram, WritesTheKeptSignInOfEachFolderAtItsStart) {
    QTemporaryDir dir;
    const QString first = dir.filePath(u"a/b"_s);
    const QString second = dir.filePath(u"c"_s);
    QProcess simulator;
    simulator.start(kSimulator,
                    {u"--accounts"_s, u"2"_s, u"--write-sign-in"_s, first + u"=100001"_s,
                     u"--write-sign-in"_s, second + u"=100002"_s});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return simulator.canReadLine() &&
                   QString::fromUtf8(simulator.peek(100000)).contains(u"written to "_s + second);
        },
        20000));
    for (const QString& folder : {first, second}) {
        struct stat info {};
        ASSERT_EQ(
            ::lstat(QDir(folder).filePath(u"sign-in.cookies"_s).toLocal8Bit().constData(), &info),
            0);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
    }
    const QString out = QString::fromUtf8(simulator.readAllStandardOutput());
    ::kill(static_cast<pid_t>(simulator.processId()), SIGTERM);
    EXPECT_TRUE(simulator.waitForFinished(10000));
    EXPECT_FALSE(out.contains(u"xy_skey"_s)) << out.toStdString();

    const ProgramRun unknown =
        RunProgram(kSimulator, {u"--write-sign-in"_s, dir.filePath(u"d"_s) + u"=999"_s});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_TRUE(unknown.err.contains(u"no account 999"_s)) << unknown.err.toStdString();
}

} // namespace
