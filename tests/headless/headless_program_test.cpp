// xingye-headless as it ships: the libraries it needs, its command line, and a run on the
// simulator from a folder that does not exist yet: the kept sign-in plays, without one the client
// waits for a file, and the status says it is headless.

#include "headless_support.h"

#include <QFile>
#include <QRegularExpression>

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;

namespace {

// No display library may come in, also not through another library: the dynamic section of the
// program and of every library it loads.
TEST(HeadlessProgram, NeedsNoQtGuiWidgetsOrWebEngine) {
    const Finished needed = RunToEnd(u"readelf"_s, {u"-d"_s, kHeadlessProgram});
    ASSERT_EQ(needed.code, 0) << needed.err.toStdString();
    EXPECT_TRUE(needed.out.contains(u"[libQt6Core.so"_s)) << needed.out.toStdString();
    const Finished loaded = RunToEnd(u"ldd"_s, {kHeadlessProgram});
    ASSERT_EQ(loaded.code, 0) << loaded.err.toStdString();
    for (const QString& library : {u"libQt6Gui"_s, u"libQt6Widgets"_s, u"libQt6WebEngine"_s,
                                   u"libQt6OpenGL"_s, u"libQt6Charts"_s, u"libX11"_s}) {
        EXPECT_FALSE(needed.out.contains(library)) << library.toStdString();
        EXPECT_FALSE(loaded.out.contains(library)) << library.toStdString();
    }
}

TEST(HeadlessProgram, HelpVersionAndAWrongCommandLine) {
    const Finished help = RunToEnd(kHeadlessProgram, {u"--help"_s});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.out.startsWith(u"用法：xingye-headless [选项]\n"_s)) << help.out.toStdString();
    for (const QString& option :
         {u"--workdir DIR"_s, u"--config FILE"_s, u"--start wild"_s, u"--start temple"_s,
          u"--start credit"_s, u"--start plan"_s, u"--packet-log FILE"_s, u"--push-test"_s,
          u"--forget-sign-in"_s, u"--exit-when-sign-in-needed"_s, u"--version"_s})
        EXPECT_TRUE(help.out.contains(u"  "_s + option)) << option.toStdString();
    EXPECT_FALSE(help.out.contains(u"--screenshots"_s));
    const qsizetype exits = help.out.indexOf(u"\n退出码：\n"_s);
    ASSERT_GT(exits, 0);
    for (int code : {0, 1, 2, 3, 4, 5, 6, 7, 8})
        EXPECT_TRUE(help.out.mid(exits).contains(u"\n  %1  "_s.arg(code))) << code;

    const Finished version = RunToEnd(kHeadlessProgram, {u"--version"_s});
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(version.out.startsWith(u"xingye-headless "_s));

    // Each said on stderr with the usage line, exit 2, before any folder is made.
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"new"_s);
    for (const QStringList& wrong :
         {QStringList{u"--no-such-option"_s}, QStringList{u"stray"_s},
          QStringList{u"--start"_s, u"jump"_s}, QStringList{u"--monster"_s, u"1"_s},
          QStringList{u"--start"_s, u"temple"_s, u"--method"_s, u"9"_s},
          QStringList{u"--start"_s, u"credit"_s, u"--project"_s, u"跳绳"_s},
          QStringList{u"--screenshots"_s, folder}, QStringList{u"--capture"_s, folder},
          QStringList{u"--sign-in-only"_s}, QStringList{u"--cascade"_s, u"200"_s}}) {
        SCOPED_TRACE(wrong.join(u' ').toStdString());
        const Finished run =
            RunToEnd(kHeadlessProgram, QStringList{u"--workdir"_s, folder} + wrong);
        EXPECT_EQ(run.code, 2);
        EXPECT_TRUE(run.err.startsWith(u"xingye-headless: "_s)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(u"用法：xingye-headless"_s)) << run.err.toStdString();
    }
    EXPECT_FALSE(QFile::exists(folder));
}

using HeadlessRun = HeadlessOnSimulator;

// The kept sign-in copied into a new folder: it logs in without any browser, plays wild battles
// (the simulator's record), says so on stderr and in status.log, and the status says headless.
TEST_F(HeadlessRun, PlaysWildBattlesWithTheKeptSignIn) {
    StartSimulator();
    KeepSignIn();
    Launch({u"--start"_s, u"wild"_s});
    ASSERT_TRUE(WaitForBattles(2)) << Stderr().toStdString();
    const QJsonObject status = Status();
    EXPECT_EQ(status.value("headless"_L1).toBool(), true);
    EXPECT_EQ(status.value("phase"_L1).toString(), u"logged-in"_s);
    EXPECT_EQ(status.value("loop"_L1).toString(), u"wild"_s);
    EXPECT_EQ(simulator->WebCallCount("/cgi-bin/login"), 0) << "no login page asked";
    const Finished table = RunToEnd(kCtlProgram, {u"status"_s, folder});
    EXPECT_TRUE(table.out.contains(u"（无显示）"_s)) << table.out.toStdString();

    Terminate(client);
    EXPECT_EQ(EndCode(15000), 0) << Stderr().toStdString();
    const QString err = Stderr();
    EXPECT_TRUE(err.contains(u"xingye-headless: 登录成功"_s)) << err.toStdString();
    QFile statusLog(QDir(folder).filePath(u"status.log"_s));
    ASSERT_TRUE(statusLog.open(QIODevice::ReadOnly));
    const QString kept = QString::fromUtf8(statusLog.readAll());
    EXPECT_TRUE(kept.contains(u"登录成功"_s)) << kept.toStdString();
    for (const QByteArray& value : simulator->CookieValuesSet()) {
        EXPECT_FALSE(kept.contains(QString::fromLatin1(value)));
        EXPECT_FALSE(err.contains(QString::fromLatin1(value)));
    }
}

// No kept sign-in: the phase sign-in-needed, what to do said on stderr; a link put there instead
// of a file is refused in words and the wait goes on; a sign-in file put into the folder then
// makes the same process play.
TEST_F(HeadlessRun, WithoutAKeptSignInAFilePutThereMakesItPlayWithoutARestart) {
    StartSimulator();
    Launch({u"--start"_s, u"wild"_s});
    ASSERT_TRUE(WaitForPhase(u"sign-in-needed"_s)) << Stderr().toStdString();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Stderr().contains(u"xingye --sign-in-only"_s); }, 10000))
        << Stderr().toStdString();
    EXPECT_EQ(Stderr().count(u"xingye --sign-in-only"_s), 1) << "said once";
    EXPECT_EQ(EndCode(0), -1);
    EXPECT_TRUE(simulator->Connections().empty());

    const QString elsewhere = dir.filePath(u"desktop"_s);
    ASSERT_TRUE(simulator->WriteSignIn(elsewhere));
    ASSERT_TRUE(QFile::link(QDir(elsewhere).filePath(u"sign-in.cookies"_s), KeptFile()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Stderr().contains(u"新的登录未使用"_s); }, 20000))
        << Stderr().toStdString();
    EXPECT_EQ(Phase(), u"sign-in-needed"_s);
    EXPECT_TRUE(simulator->Connections().empty());
    ASSERT_TRUE(QFile::remove(KeptFile()));

    KeepSignIn();
    ASSERT_TRUE(WaitForBattles(1)) << Stderr().toStdString();
    EXPECT_EQ(Phase(), u"logged-in"_s);
    Terminate(client);
    EXPECT_EQ(EndCode(15000), 0);
}

// While it waits: nothing to show (xingye-ctl show is refused), and a quit request ends it with 0.
TEST_F(HeadlessRun, WhileItWaitsForASignInAQuitRequestEndsIt) {
    StartSimulator();
    Launch({});
    ASSERT_TRUE(WaitForPhase(u"sign-in-needed"_s)) << Stderr().toStdString();
    const Finished show = RunToEnd(kCtlProgram, {u"show"_s, folder});
    EXPECT_NE(show.code, 0);
    EXPECT_TRUE(show.err.contains(u"没有可以显示的窗口"_s)) << show.err.toStdString();
    EXPECT_EQ(RunToEnd(kCtlProgram, {u"quit"_s, folder}).code, 0);
    EXPECT_EQ(EndCode(15000), 0) << Stderr().toStdString();
}

TEST_F(HeadlessRun, ToldToEndWhenASignInIsNeededItEndsWithSix) {
    StartSimulator();
    Launch({u"--exit-when-sign-in-needed"_s});
    EXPECT_EQ(EndCode(30000), 6) << Stderr().toStdString();
    EXPECT_TRUE(Stderr().contains(u"退出码 6"_s)) << Stderr().toStdString();
    EXPECT_FALSE(Stderr().contains(u"xingye --sign-in-only"_s)) << "no wait was begun";
}

} // namespace
