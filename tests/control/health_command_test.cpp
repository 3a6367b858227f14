// xingye-ctl health: its command line, its lines and JSON from the health rule, its exit codes,
// and the real program against a client that answers, frozen ones and a folder without a client.

#include "control/control_address.h"
#include "control/control_server.h"
#include "ctl/health_command.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

// Checks the health command at three depths: the parsing of its arguments, RunHealth with canned
// replies and a fixed clock, and the built program run as a child process against local sockets.
// Args makes the argument list for the parse tests, with the program name and command word in
// front and empty parts dropped. Answered builds the reply of a logged-in client whose last
// progress lies a chosen number of seconds before kNow, so the RunHealth tests need neither
// sockets nor waiting. The last test runs in real time and has to keep this thread's events going
// while the child works.
QStringList Args(const char* line) {
    return (u"xingye-ctl health "_s + QString::fromUtf8(line)).split(u' ', Qt::SkipEmptyParts);
}

TEST(HealthCommandLine, TakesFoldersAndJson) {
    struct Case {
        const char* line;
        bool usageError;
        int folders;
        bool json;
    };
    // The JSON switch counts on either side of a folder, but after a bare -- the same word is a
    // folder: "-- --json" gives one folder and json false. The last two rows are refused, one for
    // naming no folder and one for an unknown option.
    for (const Case& c : {Case{"a b", false, 2, false}, Case{"--json a", false, 1, true},
                          Case{"a --json", false, 1, true}, Case{"-- --json", false, 1, false},
                          Case{"", true, 0, false}, Case{"--monster 2 a", true, 0, false}}) {
        const ctl::HealthCommand command = ctl::ParseHealthCommand(Args(c.line));
        EXPECT_EQ(!command.error.isEmpty(), c.usageError) << c.line;
        // For a refused line only the error is checked; the folder count and json of those rows
        // are never compared.
        if (c.usageError)
            continue;
        EXPECT_EQ(command.folders.size(), c.folders) << c.line;
        EXPECT_EQ(command.json, c.json) << c.line;
    }
    EXPECT_TRUE(ctl::ParseHealthCommand(Args("--help")).help);
    // The command word is found past an option, so --json may stand before health. After --
    // nothing is taken as the command and the result is empty.
    EXPECT_EQ(ctl::CommandWord({u"xingye-ctl"_s, u"--json"_s, u"health"_s, u"a"_s}), u"health"_s);
    EXPECT_EQ(ctl::CommandWord({u"xingye-ctl"_s, u"--"_s, u"health"_s}), QString());
}

// A wrong command line is said in the words of the other commands.
TEST(HealthCommandLine, SaysAWrongCommandLineInChinese) {
    EXPECT_EQ(ctl::ParseHealthCommand(Args("")).error, u"没有给出工作文件夹"_s);
    EXPECT_EQ(ctl::ParseHealthCommand(Args("--monster 2 a")).error, u"未知的选项 --monster"_s);
}

// The times in the replies and the clock given to RunHealth both come from this instant, so the
// quiet times are exact whole seconds on any day.
const QDateTime kNow = QDateTime::fromString(u"2027-01-04T12:00:00.000Z"_s, Qt::ISODateWithMs);

control::Reply Answered(const QString& loop, int progressAgoSec) {
    control::Status status;
    status.phase = u"logged-in"_s;
    status.loop = loop;
    status.battles = 9;
    // The loop starts an hour back, before any progress used in these tests, so the quiet time
    // runs from lastProgress.
    status.loopSince = kNow.addSecs(-3600);
    status.lastProgress = kNow.addSecs(-progressAgoSec);
    return {control::Reply::Outcome::Answered, control::StatusAnswer(status), {}};
}

TEST(HealthRun, SaysEachFolderOnOneLineAndFailsUnlessAllAreHealthy) {
    // Reply number i belongs to folder number i; the lambda below ignores the folders it is asked
    // for and hands back this list.
    const QList<control::Reply> replies{
        Answered(u"wild"_s, 12),
        Answered(u"wild"_s, 425),
        {control::Reply::Outcome::NoClient, {}, u"no client"_s},
        {control::Reply::Outcome::Failed, {}, u"no answer in time"_s}};
    ctl::HealthCommand command;
    // The line end in the last name must come out as a backslash and an n. Printed raw it would
    // split that row, and the count below would be five instead of four.
    command.folders = {u"/a"_s, u"/b"_s, u"/c"_s, u"/d\n"_s};
    ctl::Output output;
    const int code = ctl::RunHealth(
        command, output, [&](const QStringList&) { return replies; }, kNow);
    EXPECT_EQ(code, ctl::kNotAllHealthy);
    const QStringList lines = output.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << output.out.toStdString();
    EXPECT_EQ(lines[0], u"/a  健康  刷野，12 秒前有进展"_s);
    // 425 seconds is 7 minutes 5 seconds, past the 360 allowed to a wild loop.
    EXPECT_EQ(lines[1], u"/b  停滞  刷野已 7 分 5 秒没有进展（超过 6 分 0 秒）"_s);
    EXPECT_EQ(lines[2], u"/c  无应答  没有正在运行的客户端"_s);
    EXPECT_EQ(lines[3], u"/d\\n  无应答  客户端没有及时应答"_s);

    // One healthy folder alone gives the other exit code, so the failure above came from the other
    // three. The replies are cut to one to stay matched with the folders.
    command.folders = {u"/a"_s};
    output = {};
    EXPECT_EQ(ctl::RunHealth(
                  command, output, [&](const QStringList&) { return replies.mid(0, 1); }, kNow),
              ctl::kAllHealthy);
}

TEST(HealthRun, GivesJsonWithEnglishKeys) {
    ctl::HealthCommand command;
    command.folders = {u"/a"_s, u"/b"_s};
    command.json = true;
    ctl::Output output;
    const QList<control::Reply> replies{Answered(u"credit"_s, 400),
                                        {control::Reply::Outcome::NoClient, {}, {}}};
    EXPECT_EQ(ctl::RunHealth(
                  command, output, [&](const QStringList&) { return replies; }, kNow),
              ctl::kNotAllHealthy);
    const QJsonArray rows = QJsonDocument::fromJson(output.out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 2);
    const QJsonObject stalled = rows[0].toObject();
    EXPECT_EQ(stalled.value("folder"_L1).toString(), u"/a"_s);
    EXPECT_EQ(stalled.value("health"_L1).toString(), u"stalled"_s);
    EXPECT_EQ(stalled.value("why"_L1).toString(), u"no-progress"_s);
    EXPECT_EQ(stalled.value("quiet_s"_L1).toInteger(), 400);
    // Credit has a period of 60 seconds and three periods are allowed, so the limit is 180 and 400
    // quiet seconds count as stalled.
    EXPECT_EQ(stalled.value("allowed_s"_L1).toInteger(), 180);
    EXPECT_EQ(stalled.value("loop"_L1).toString(), u"credit"_s);
    EXPECT_EQ(stalled.value("battles"_L1).toInt(), 9);
    const QJsonObject missing = rows[1].toObject();
    EXPECT_EQ(missing.value("health"_L1).toString(), u"unreachable"_s);
    EXPECT_EQ(missing.value("channel"_L1).toString(), u"not-running"_s);
}

// The real program: a client that answers, three that accept and never answer (frozen), and a
// folder where none runs. Each frozen one alone may take the whole wait, so they are asked at once.
TEST(HealthProgram, AnswersInTimeWhenClientsAreFrozen) {
    QTemporaryDir playing;
    // This client is logged in with no loop running, which counts as healthy however long it
    // lasts.
    control::ControlServer server(playing.path(), [](const control::Request&) {
        control::Status status;
        status.phase = u"logged-in"_s;
        status.loop = u"none"_s;
        return control::StatusAnswer(status);
    });
    ASSERT_TRUE(server.Listen());
    QTemporaryDir frozenDirs[3];
    // A QLocalServer can be neither copied nor moved, so the vector holds pointers. They must
    // outlive the child's run, or the frozen clients would turn into missing ones.
    std::vector<std::unique_ptr<QLocalServer>> frozen;
    // The order of the folders here, playing, three frozen, then empty, is the order in which the
    // output lines are checked.
    QStringList args{u"health"_s, playing.path()};
    for (QTemporaryDir& dir : frozenDirs) {
        auto peer = std::make_unique<QLocalServer>();
        // Connections are taken and never read.
        ASSERT_TRUE(peer->listen(control::ControlServerName(dir.path())));
        frozen.push_back(std::move(peer));
        args.append(dir.path());
    }
    QTemporaryDir empty;
    args.append(empty.path());

    // qWaitFor keeps processing events, which QProcess needs in order to notice that the child has
    // ended.
    QProcess ctl;
    ctl.start(QStringLiteral(XY_CTL_PROGRAM), args);
    // Asked one after another, the frozen three would take three times the wait for one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctl.state() == QProcess::NotRunning; },
                                2 * ctl::kHealthAnswerMs + 1000));
    EXPECT_EQ(ctl.exitCode(), ctl::kNotAllHealthy);
    const QStringList lines =
        QString::fromUtf8(ctl.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], playing.path() + u"  健康  已登录，没有在挂机"_s);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(lines[i], frozenDirs[i - 1].path() + u"  无应答  客户端没有及时应答"_s);
    EXPECT_EQ(lines[4], empty.path() + u"  无应答  没有正在运行的客户端"_s);

    QProcess healthy;
    // Here --json comes before the command word, so the real program is also tried with that
    // order. The 20 seconds only stop a hung child from blocking the test.
    healthy.start(QStringLiteral(XY_CTL_PROGRAM), {u"--json"_s, u"health"_s, playing.path()});
    ASSERT_TRUE(QTest::qWaitFor([&] { return healthy.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(healthy.exitCode(), ctl::kAllHealthy);
    const QJsonArray rows = QJsonDocument::fromJson(healthy.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].toObject().value("health"_L1).toString(), u"healthy"_s);
}

} // namespace
