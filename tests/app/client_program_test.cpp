// The built programs as a player or a service manager meets them: the help, the version and a
// wrong command line on a machine without a display; what stops a first run, said once; a client
// that nobody can click for never waits on a box and ends with the code that says why; and an
// end signal that comes while a box waits.

#include "client_program_fixture.h"

#include <QLockFile>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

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
    const QByteArray port = QByteArray::number(ClosedLoopbackPort());
    ASSERT_NE(port, "0");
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
