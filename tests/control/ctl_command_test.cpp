// xingye-ctl: its command line, its exit codes, its table, and the real program asking a client.

#include "control/control_server.h"
#include "ctl/ctl_command.h"
#include "util/command_help.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <QDateTime>

#include <gtest/gtest.h>

#include <ostream>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

// Tests the command-line program at two levels. Inside the test process ParseCommand turns
// arguments into a Command, Run asks its folders through a function handed to it and fills an
// Output, and StatusTable and VisibleText shape what is shown. The built program is then started
// as a process of its own, in some tests against a ControlServer living on the test's thread,
// which can answer only while the event loop runs. The exit codes tie both levels together: 0 for
// success, 1 for a folder without a client, 2 for a wrong command line, 3 for a failure or
// refusal.
QStringList Args(const char* line) {
    // ParseCommand expects the program's name first, as in a real argument list. Empty parts are
    // skipped, so an empty line gives the name alone. The split is at spaces only, so an argument
    // here can hold a tab but no space.
    return (u"xingye-ctl "_s + QString::fromUtf8(line)).split(u' ', Qt::SkipEmptyParts);
}

// The kind and the number of folders are compared only in rows without a usage error, so the error
// rows leave them at their defaults.
struct CommandCase {
    const char* name;
    const char* line;
    bool usageError;
    control::RequestKind kind = control::RequestKind::Status;
    int folders = 0;
};

class CtlCommandLine : public testing::TestWithParam<CommandCase> {};

TEST_P(CtlCommandLine, IsUnderstoodOrAUsageError) {
    const CommandCase& c = GetParam();
    const ctl::Command command = ctl::ParseCommand(Args(c.line));
    EXPECT_EQ(!command.error.isEmpty(), c.usageError) << c.line;
    // Nothing else in the command is checked after an error.
    if (c.usageError)
        return;
    EXPECT_EQ(command.request.kind, c.kind);
    EXPECT_EQ(command.folders.size(), c.folders);
}

// Status and quit take several folders, stop and show exactly one. Options belong to their
// command: --json is refused on stop and --monster on status. After a double dash everything is a
// folder, so "status -- -x --json" names two, whereas a bare -x before it is an unknown option
// even if no folder follows.
INSTANTIATE_TEST_SUITE_P(
    Table, CtlCommandLine,
    testing::Values(
        CommandCase{"status_of_three", "status a b c", false, control::RequestKind::Status, 3},
        CommandCase{"status_json", "status --json a", false, control::RequestKind::Status, 1},
        CommandCase{"start_with_choices", "start a --monster 2 --skill 火球", false,
                    control::RequestKind::Start, 1},
        CommandCase{"stop", "stop a", false, control::RequestKind::Stop, 1},
        CommandCase{"show", "show a", false, control::RequestKind::Show, 1},
        CommandCase{"quit", "quit a", false, control::RequestKind::Quit, 1},
        CommandCase{"quit_of_three", "quit a b c", false, control::RequestKind::Quit, 3},
        CommandCase{"show_of_two", "show a b", true}, CommandCase{"nothing", "", true},
        CommandCase{"status_without_folder", "status", true},
        CommandCase{"unknown_command", "reboot a", true},
        CommandCase{"stop_of_two", "stop a b", true},
        CommandCase{"monster_without_value", "start a --monster", true},
        CommandCase{"json_on_stop", "stop --json a", true},
        CommandCase{"unknown_option", "status --frobnicate a", true},
        CommandCase{"short_unknown_option_is_not_a_folder", "status -x", true},
        CommandCase{"short_unknown_option_after_a_folder", "status a -x", true},
        CommandCase{"options_before_the_command", "--json status a", false,
                    control::RequestKind::Status, 1},
        CommandCase{"a_folder_named_like_an_option_after_double_dash", "status -- -x --json", false,
                    control::RequestKind::Status, 2},
        CommandCase{"value_after_equals", "start a --monster=2", false, control::RequestKind::Start,
                    1},
        CommandCase{"monster_on_status", "status a --monster 2", true},
        CommandCase{"only_options", "--json", true}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST(CtlCommand, HelpAndVersionComeFromAnywhereOnTheLine) {
    // Help wins over what the rest of the line lacks: "status --help" names no folder and "--help"
    // no command.
    for (const char* line :
         {"--help", "-h", "help", "status --help", "status a -h", "stop a --help"})
        EXPECT_TRUE(ctl::ParseCommand(Args(line)).help) << line;
    EXPECT_TRUE(ctl::ParseCommand(Args("--version")).version);
    EXPECT_TRUE(ctl::ParseCommand(Args("status a --version")).version);
    EXPECT_FALSE(ctl::ParseCommand(Args("status -- --help")).help) << "a folder named --help";
}

TEST(CtlCommand, HelpHasTheUsageLineOptionsAndExitCodes) {
    const QStringList lines = ctl::Usage().split(u'\n');
    // Guards the fixed indexes 0, 2 and 3 below.
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(u"用法：xingye-ctl [选项] "_s)) << lines[0].toStdString();
    EXPECT_EQ(lines[2], u""_s);
    EXPECT_EQ(lines[3], u"选项："_s);
    EXPECT_TRUE(lines.contains(u"退出码："_s));
    for (const QString& code : {u"  0  "_s, u"  1  "_s, u"  2  "_s, u"  3  "_s})
        EXPECT_TRUE(ctl::Usage().contains(code)) << code.toStdString();
    // The options' texts start in one column.
    const qsizetype json = lines.indexOf(QRegularExpression(u"  --json .*"_s));
    const qsizetype help = lines.indexOf(QRegularExpression(u"  -h, --help .*"_s));
    ASSERT_GE(json, 0);
    ASSERT_GE(help, 0);
    // Looks for the first word of each option's text. Equal positions mean that the texts line up.
    EXPECT_EQ(lines[json].indexOf(u"status"_s), lines[help].indexOf(u"显示"_s));
    // The version comes from the build's definition and ends its own line.
    EXPECT_EQ(ctl::Version(), u"xingye-ctl "_s + QStringLiteral(XY_PROJECT_VERSION) + u'\n');
}

struct VisibleCase {
    const char* name;
    QString text;
    QString shown;
};

// Failures name the case, not its bytes.
void PrintTo(const VisibleCase& c, std::ostream* os) {
    *os << c.name;
}

class CtlVisibleText : public testing::TestWithParam<VisibleCase> {};

// The whole text is compared, so a character that needs no escape has to come through unchanged.
TEST_P(CtlVisibleText, ShowsControlCharactersAsEscapes) {
    EXPECT_EQ(ctl::VisibleText(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CtlVisibleText,
    testing::Values(VisibleCase{"plain", u"战斗结束 Lv.12"_s, u"战斗结束 Lv.12"_s},
                    VisibleCase{"newline", u"a\nb"_s, u"a\\nb"_s},
                    VisibleCase{"carriage_return", u"a\rb"_s, u"a\\rb"_s},
                    VisibleCase{"tab", u"a\tb"_s, u"a\\tb"_s},
                    VisibleCase{"escape_sequence", u"\x1b[31mred"_s, u"\\e[31mred"_s},
                    VisibleCase{"nul_and_bell", QString(QChar(0)) + u"\a"_s, u"\\x00\\x07"_s},
                    VisibleCase{"delete_and_c1", u"\x7f\u009b"_s, u"\\x7F\\x9B"_s},
                    VisibleCase{"right_to_left_override", u"a\u202eb"_s, u"a\\u{202E}b"_s},
                    VisibleCase{"line_separator", u"a\u2028b"_s, u"a\\u{2028}b"_s}),
    [](const testing::TestParamInfo<VisibleCase>& info) { return std::string(info.param.name); });

TEST(CtlCommand, StartCarriesTheChoices) {
    // The options come in the opposite order to the table's row, and each still finds its own
    // field.
    const ctl::Command command = ctl::ParseCommand(Args("start dir --skill 火球 --monster 2"));
    EXPECT_EQ(command.request.monster, u"2"_s);
    EXPECT_EQ(command.request.skill, u"火球"_s);
}

// Makes the reply of a client that answered, without a socket. The status goes through
// StatusAnswer, so the code under test reads the same JSON object a real client's answer holds.
control::Reply Answered(const control::Status& status) {
    return {control::Reply::Outcome::Answered, control::StatusAnswer(status), {}};
}

TEST(CtlCommand, ExitCodesTellAnsweredMissingAndRefused) {
    // The folder's name picks the reply. The refusing client counts as answered: its refusal is
    // inside the answer, not in the outcome, so both have to be looked at.
    const std::map<QString, control::Reply> replies{
        {u"playing"_s, Answered({u"100001"_s, u"logged-in"_s, u"wild"_s, 5, 1200, 12, 3700, {}})},
        {u"gone"_s, {control::Reply::Outcome::NoClient, {}, u"no client"_s}},
        {u"stuck"_s, {control::Reply::Outcome::Failed, {}, u"no answer in time"_s}},
        {u"refusing"_s,
         {control::Reply::Outcome::Answered, control::ErrorAnswer(u"not logged in"_s), {}}},
    };
    // Ignores the request, so one set of replies serves every command. The lookup throws for a
    // folder that is not in the map, so a new row has to use one of its keys.
    const auto ask = [&](const QString& folder, const control::Request&) {
        return replies.at(folder);
    };
    // The worst folder decides the code, and a missing client outranks a failure: "playing stuck"
    // gives 3, but "gone stuck" gives 1.
    const struct {
        const char* line;
        int code;
    } cases[] = {{"status playing", 0}, {"status playing gone", 1}, {"status playing stuck", 3},
                 {"start refusing", 3}, {"status gone stuck", 1},   {"stop playing", 0}};
    for (const auto& c : cases) {
        ctl::Output output;
        EXPECT_EQ(ctl::Run(ctl::ParseCommand(Args(c.line)), output, ask), c.code) << c.line;
        // Something is written to the error output exactly when the code is not 0.
        EXPECT_EQ(output.err.isEmpty(), c.code == 0) << c.line;
    }
}

TEST(CtlCommand, StatusTableHasOneRowAnAccount) {
    const QString table = ctl::StatusTable(
        {u"/home/p/a1"_s, u"/home/p/a2"_s},
        {Answered({u"100001"_s, u"logged-in"_s, u"wild"_s, 5, 1200.4, 12, 3725, u"战斗结束"_s}),
         {control::Reply::Outcome::NoClient, {}, {}}});
    const QStringList lines = table.split(u'\n', Qt::SkipEmptyParts);
    // The heading and one row for each folder, the one without a client included.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].split(u' ', Qt::SkipEmptyParts),
              (QStringList{u"文件夹"_s, u"账号"_s, u"状态"_s, u"循环"_s, u"等级"_s, u"战斗"_s,
                           u"每小时经验"_s, u"升级还需"_s, u"最后日志"_s}));
    // Splitting at spaces works because no cell of this row holds one. 1200.4 is shown as 1200,
    // and 3725 seconds are 1 hour, 2 minutes and 5 seconds, so 1:02:05.
    EXPECT_EQ(lines[1].split(u' ', Qt::SkipEmptyParts),
              (QStringList{u"/home/p/a1"_s, u"100001"_s, u"已登录"_s, u"刷野"_s, u"12"_s, u"5"_s,
                           u"1200"_s, u"1:02:05"_s, u"战斗结束"_s}));
    EXPECT_TRUE(lines[2].contains(u" 未运行 "_s)) << lines[2].toStdString();
    // Columns line up on the terminal, where a Chinese character takes two columns.
    const auto column = [](const QString& line, const QString& cell) {
        // Measures everything left of the cell in terminal columns. Comparing plain character
        // positions would fail here, because the heading and the row hold different numbers of
        // Chinese characters before the same column.
        return TerminalWidth(line.left(line.indexOf(cell)));
    };
    EXPECT_EQ(column(lines[0], u"状态"_s), column(lines[1], u"已登录"_s));
    EXPECT_EQ(column(lines[0], u"最后日志"_s), column(lines[1], u"战斗结束"_s));
}

TEST(CtlCommand, StatusSaysEachAccountsLastNewsInALineBelowTheTable) {
    control::Status playing{u"100001"_s, u"logged-in"_s, u"wild"_s, 5, 1200, 12, 3700, {}};
    // The text carries a line break and a key with a value, the two things that must not be
    // printed as they are.
    playing.lastNews = control::StatusNews{
        u"loop-stopped"_s, u"账号 100001：刷野已停止\n假的一行 key=abc"_s,
        QDateTime::fromString(u"2027-01-04T15:02:11.000+08:00"_s, Qt::ISODateWithMs)};
    // Has no news, so it adds no line below the table.
    const control::Status quiet{u"100002"_s, u"logged-in"_s, u"none"_s, 0, 0, 12, 3700, {}};
    const QString table =
        ctl::StatusTable({u"/home/p/a1"_s, u"/home/p/a2"_s}, {Answered(playing), Answered(quiet)});
    const QStringList lines = table.split(u'\n', Qt::SkipEmptyParts);
    // The heading, two rows and a single line of news. A line break let through from the news
    // would make five.
    ASSERT_EQ(lines.size(), 4) << table.toStdString();
    // The line break is shown as \n and the value after key= as three asterisks. Of the time only
    // month, day, hour and minute are left.
    EXPECT_EQ(lines[3],
              u"/home/p/a1 最后消息 01-04 15:02：账号 100001：刷野已停止\\n假的一行 key=***"_s);
}

TEST(CtlCommand, AnswersAndFolderNamesCannotForgeRowsOrReachTheTerminal) {
    // The last log tries to add a row of its own and to send a colour sequence to the terminal.
    control::Status forged{u"100001"_s, u"logged-in"_s,
                           u"wild"_s,   5,
                           1200,        12,
                           3700,        u"x\nFAKE 999999 logged-in wild\x1b[31m"_s};
    const QString table = ctl::StatusTable({u"/home/p/new\nline"_s}, {Answered(forged)});
    const QStringList lines = table.split(u'\n', Qt::SkipEmptyParts);
    // The heading and one row, although both the folder's name and the log hold a line break.
    ASSERT_EQ(lines.size(), 2) << table.toStdString();
    EXPECT_TRUE(lines[1].startsWith(u"/home/p/new\\nline "_s));
    EXPECT_TRUE(lines[1].endsWith(u"x\\nFAKE 999999 logged-in wild\\e[31m"_s));
    EXPECT_FALSE(table.contains(QChar(0x1b)));

    ctl::Output output;
    const auto refusing = [](const QString&, const control::Request&) {
        return control::Reply{
            control::Reply::Outcome::Answered, control::ErrorAnswer(u"no\r\x1b[2Jpe"_s), {}};
    };
    // The tab is part of the folder's name, as Args splits only at spaces. The refusal gives 3.
    EXPECT_EQ(ctl::Run(ctl::ParseCommand(Args("stop a\tb")), output, refusing), 3);
    // Both the folder's name and the client's reason are escaped. The only real newline is the one
    // ending the message.
    EXPECT_EQ(output.err, u"xingye-ctl: a\\tb: no\\r\\e[2Jpe\n"_s);
}

// The real program against a listening folder and an empty one, from another process.
TEST(CtlProgram, AsksRunningClientsAndSaysWhichFolderHasNone) {
    QTemporaryDir playing;
    QTemporaryDir empty;
    QList<control::Request> asked;
    // The handler keeps a reference to the list of requests, so the list is declared first and
    // outlives the server.
    control::ControlServer server(playing.path(), [&](const control::Request& request) {
        asked.append(request);
        if (request.kind == control::RequestKind::Status)
            return control::StatusAnswer(
                {u"100002"_s, u"logged-in"_s, u"none"_s, 7, 900, 15, {}, {}});
        return control::OkAnswer();
    });
    ASSERT_TRUE(server.Listen());

    const auto run = [](const QStringList& args) {
        QProcess ctl;
        ctl.start(QStringLiteral(XY_CTL_PROGRAM), args);
        // The server answers on this thread: wait without blocking it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ctl.state() == QProcess::NotRunning; }, 20000));
        // Read only after the program has ended, so both outputs are complete.
        return std::tuple{ctl.exitCode(), QString::fromUtf8(ctl.readAllStandardOutput()),
                          QString::fromUtf8(ctl.readAllStandardError())};
    };

    auto [code, out, err] = run({u"status"_s, u"--json"_s, playing.path(), empty.path()});
    // One folder without a client is enough for 1, even though the other one answered.
    EXPECT_EQ(code, 1);
    // The JSON has to be all there is on the standard output. The message about the empty folder
    // goes to the error output, or a script could not parse this.
    const QJsonArray rows = QJsonDocument::fromJson(out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toObject().value("account"_L1).toString(), u"100002"_s);
    EXPECT_EQ(rows[0].toObject().value("battles"_L1).toInt(), 7);
    EXPECT_EQ(rows[0].toObject().value("folder"_L1).toString(), playing.path());
    // The folder without a client keeps its place as a row marked as not running, so the rows
    // match the folders given.
    EXPECT_FALSE(rows[1].toObject().value("running"_L1).toBool());
    EXPECT_TRUE(err.contains(empty.path() + u" 中没有正在运行的客户端"_s)) << err.toStdString();

    std::tie(code, out, err) =
        run({u"start"_s, playing.path(), u"--monster"_s, u"2"_s, u"--skill"_s, u"1"_s});
    EXPECT_EQ(code, 0) << err.toStdString();
    // One request from the status and one from the start: the program asks once for each command
    // and sends nothing ahead of it.
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[1].kind, control::RequestKind::Start);
    EXPECT_EQ(asked[1].monster, u"2"_s);

    std::tie(code, out, err) = run({u"stop"_s});
    // Without a folder there is nobody to ask. The error comes first and the usage after it.
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(err.startsWith(u"xingye-ctl: 没有给出工作文件夹\n用法：xingye-ctl "_s))
        << err.toStdString();
}

// The real program on what a folder may be and on its command line alone.
struct ProgramCase {
    const char* name;
    QStringList arguments; // {file} stands for a regular file, {bad} for a name not UTF-8
    int code;
    const char* out; // what stdout starts with
    const char* err; // what stderr contains
};

// Failures name the case, not its bytes.
void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << c.name;
}

class CtlProgramLine : public testing::TestWithParam<ProgramCase> {};

TEST_P(CtlProgramLine, SaysWhatItShouldAndEndsWithItsCode) {
    const ProgramCase& c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(u"plain.txt"_s);
    // An empty regular file, for the rows that name something which exists but is not a folder.
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // Arguments go through the shell, so that a name can hold bytes that are not UTF-8.
    QString script = u"exec \"$0\""_s;
    // Each plain argument is put in single quotes, which keeps an empty one as an argument but
    // means that none may hold a single quote. For {bad}, printf turns the octal \377\376 into the
    // bytes FF FE, which cannot occur in UTF-8. {missing} names a folder that is never made.
    for (const QString& argument : c.arguments) {
        if (argument == u"{file}"_s)
            script += u" '"_s + file + u"'"_s;
        else if (argument == u"{missing}"_s)
            script += u" '"_s + dir.filePath(u"new/account-1"_s) + u"'"_s;
        else if (argument == u"{bad}"_s)
            script += u" \"$(printf '%s/bad\\377\\376' '"_s + dir.path() + u"')\""_s;
        else
            script += u" '"_s + argument + u"'"_s;
    }
    QProcess ctl;
    // Nothing of it needs a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    ctl.setProcessEnvironment(environment);
    // The first argument after the script becomes $0, here the program's path. Because the script
    // uses exec, the program takes the shell's place, and the exit status and code read below are
    // its own.
    ctl.start(u"/bin/sh"_s, {u"-c"_s, script, QStringLiteral(XY_CTL_PROGRAM)});
    // May block, unlike the waits in the tests with a server: nothing on this thread has to answer
    // the program.
    ASSERT_TRUE(ctl.waitForFinished(20000));
    const QString out = QString::fromUtf8(ctl.readAllStandardOutput());
    const QString err = QString::fromUtf8(ctl.readAllStandardError());
    EXPECT_EQ(ctl.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ctl.exitCode(), c.code) << err.toStdString();
    // An empty out or err in a row leaves that output unchecked.
    EXPECT_TRUE(*c.out == 0 || out.startsWith(QString::fromUtf8(c.out))) << out.toStdString();
    EXPECT_TRUE(err.contains(QString::fromUtf8(c.err))) << err.toStdString();
}

// The rows with an empty temple or credit name a regular file, which alone would give 1. Their
// code 2 shows that the command line is judged before any folder is looked at. A credit of one
// space counts as empty. A status on a folder without a client still prints the table's heading,
// besides the message on the error output.
INSTANTIATE_TEST_SUITE_P(
    Table, CtlProgramLine,
    testing::Values(
        ProgramCase{"help", {u"--help"_s}, 0, "用法：xingye-ctl [选项] ", ""},
        ProgramCase{"help_after_a_command", {u"status"_s, u"--help"_s}, 0, "用法：xingye-ctl", ""},
        ProgramCase{"version", {u"--version"_s}, 0, "xingye-ctl " XY_PROJECT_VERSION "\n", ""},
        ProgramCase{"unknown_short_option",
                    {u"status"_s, u"-x"_s},
                    2,
                    "",
                    "xingye-ctl: 未知的选项 -x\n用法：xingye-ctl"},
        ProgramCase{"unknown_long_option", {u"--frob"_s}, 2, "", "未知的选项 --frob"},
        ProgramCase{"no_command", {}, 2, "", "xingye-ctl: 没有给出命令\n用法：xingye-ctl"},
        ProgramCase{"a_regular_file", {u"status"_s, u"{file}"_s}, 1, "文件夹", ": 不是文件夹\n"},
        ProgramCase{"stop_on_a_regular_file", {u"stop"_s, u"{file}"_s}, 1, "", ": 不是文件夹"},
        // A new player's folder, not made yet: nobody plays there.
        ProgramCase{"a_folder_not_made_yet",
                    {u"status"_s, u"{missing}"_s},
                    1,
                    "文件夹",
                    " 中没有正在运行的客户端\n"},
        ProgramCase{"quit_in_a_folder_not_made_yet",
                    {u"quit"_s, u"{missing}"_s, u"{missing}"_s},
                    1,
                    "",
                    " 中没有正在运行的客户端\n"},
        ProgramCase{"a_name_not_utf8", {u"status"_s, u"{bad}"_s}, 2, "", "不是有效的 UTF-8"},
        // An empty choice is no wild start in disguise.
        ProgramCase{"an_empty_temple_method",
                    {u"start"_s, u"{file}"_s, u"--temple"_s, u""_s},
                    2,
                    "",
                    "--temple"},
        ProgramCase{"an_empty_credit_project",
                    {u"start"_s, u"{file}"_s, u"--credit= "_s},
                    2,
                    "",
                    "--credit"}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

TEST(CtlProgram, ShowsAClientsControlCharactersAsEscapes) {
    QTemporaryDir playing;
    // Answers whatever it is asked with the same status, whose last log holds a line break and an
    // escape sequence.
    control::ControlServer server(playing.path(), [&](const control::Request&) {
        return control::StatusAnswer({u"100002"_s,
                                      u"logged-in"_s,
                                      u"none"_s,
                                      7,
                                      900,
                                      15,
                                      {},
                                      u"x\nFAKE 999999 logged-in wild\x1b[31m"_s});
    });
    ASSERT_TRUE(server.Listen());
    QProcess ctl;
    ctl.start(QStringLiteral(XY_CTL_PROGRAM), {u"status"_s, playing.path()});
    // Keeps the event loop turning so that the server on this thread can answer. Blocking here
    // would leave the program without its reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ctl.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(ctl.exitCode(), 0);
    const QByteArray out = ctl.readAllStandardOutput();
    // The heading and one row, each with its newline. The line break in the log must not add a
    // third.
    EXPECT_EQ(out.count('\n'), 2) << out.toStdString();
    EXPECT_FALSE(out.contains('\x1b'));
    // The log is still there to read, with its line break and escape character spelled out.
    EXPECT_TRUE(out.contains("x\\nFAKE 999999 logged-in wild\\e[31m")) << out.toStdString();
}

} // namespace
