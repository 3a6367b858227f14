// xingye-accounts on the command line: its help, version and errors come on the terminal without
// a display, in the style of every program of the client, before any window exists.

#include "accounts/accounts_command_line.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <ostream>

using namespace xy::accounts;
using namespace Qt::StringLiterals;

namespace {

// The first element stands for the program's name, as in argv, and is not read as an argument;
// that is why the short lists below begin with "x".
TEST(AccountsCommandLineTest, ReadsItsOptionsAndRefusesWhatItDoesNotKnow) {
    const AccountsCommandLine line = ParseAccountsCommandLine(
        {u"xingye-accounts"_s, u"--accounts-file"_s, u"/tmp/a.ini"_s, u"--config"_s,
         u"/tmp/c.ini"_s, u"--start"_s, u"wild"_s, u"--capture"_s, u"/tmp/p.png"_s});
    EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
    EXPECT_EQ(line.accountsFile, u"/tmp/a.ini"_s);
    EXPECT_EQ(line.config, u"/tmp/c.ini"_s);
    EXPECT_TRUE(line.startWild);
    EXPECT_EQ(line.capture, u"/tmp/p.png"_s);
    // One list for each kind of mistake: an unknown option, an argument that belongs to no option,
    // a value --start does not take, and an option whose value is missing.
    for (const QStringList& wrong : {QStringList{u"x"_s, u"--bogus"_s},
                                     {u"x"_s, u"stray"_s},
                                     {u"x"_s, u"--start"_s, u"y"_s},
                                     {u"x"_s, u"--config"_s}})
        EXPECT_FALSE(ParseAccountsCommandLine(wrong).error.isEmpty())
            << wrong.join(u' ').toStdString();
    EXPECT_TRUE(ParseAccountsCommandLine({u"x"_s, u"-h"_s}).help);
    EXPECT_TRUE(ParseAccountsCommandLine({u"x"_s, u"--version"_s}).version);
}

// One run of the program and its expected answer. An empty out or err means that the stream must
// stay silent, not that it goes unchecked.
struct ProgramCase {
    const char* name;
    QStringList arguments;
    int code;
    const char* out; // what stdout starts with
    const char* err; // what stderr starts with
};

// Failures name the case, not its bytes.
void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << c.name;
}

class AccountsProgramLine : public testing::TestWithParam<ProgramCase> {};

// Runs the built program as a child process, so the exit code and both streams are those a
// terminal user would get.
TEST_P(AccountsProgramLine, AnswersOnTheTerminalWithoutADisplay) {
    const ProgramCase& c = GetParam();
    QProcess program;
    // The rest of the environment is kept and only the display settings go. QT_QPA_PLATFORM must
    // go too: a test run that sets it to offscreen would let Qt start without a display, and the
    // no_display case would not get its message.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(XY_ACCOUNTS_PROGRAM), c.arguments);
    // This also returns false when the program could not be started at all.
    ASSERT_TRUE(program.waitForFinished(20000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    // Checked apart from the code because an exit code means nothing after a crash, such as an
    // abort inside Qt.
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(program.exitCode(), c.code) << err.toStdString();
    // The first character decides: for an empty expectation it is the terminating zero and the
    // stream must be empty. startsWith alone would accept any output, since every string starts
    // with the empty one.
    EXPECT_TRUE(*c.out ? out.startsWith(QString::fromUtf8(c.out)) : out.isEmpty())
        << out.toStdString();
    EXPECT_TRUE(*c.err ? err.startsWith(QString::fromUtf8(c.err)) : err.isEmpty())
        << err.toStdString();
}

// Answers that were asked for go to stdout with code 0, errors to stderr with code 2. Each name
// becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, AccountsProgramLine,
    testing::Values(
        ProgramCase{"help", {u"--help"_s}, 0, "用法：xingye-accounts [选项]\n多账号窗口", ""},
        ProgramCase{"short_help", {u"-h"_s}, 0, "用法：xingye-accounts [选项]\n", ""},
        ProgramCase{"version", {u"--version"_s}, 0, "xingye-accounts " XY_PROJECT_VERSION "\n", ""},
        ProgramCase{"unknown_option",
                    {u"--bogus"_s},
                    2,
                    "",
                    "xingye-accounts: 未知的选项 --bogus\n用法：xingye-accounts [选项]\n"},
        ProgramCase{"wrong_loop",
                    {u"--start"_s, u"credit"_s},
                    2,
                    "",
                    "xingye-accounts: --start 后面只能是 wild\n用法："},
        ProgramCase{"stray_argument", {u"stray"_s}, 2, "", "xingye-accounts: 多余的参数 stray"},
        ProgramCase{
            "missing_value", {u"--config"_s}, 2, "", "xingye-accounts: --config 后面缺少值"},
        // The window has nowhere to show: said in the client's words instead of Qt's abort.
        ProgramCase{"no_display",
                    {},
                    2,
                    "",
                    "xingye-accounts: 没有可用的显示（DISPLAY 和 WAYLAND_DISPLAY 都没有设置）"}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

TEST(AccountsHelpTest, ListsOptionsAlignedAndEveryExitCode) {
    const QStringList lines = AccountsHelp().split(u'\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[3], u"选项："_s);
    const qsizetype codes = lines.indexOf(u"退出码："_s);
    // The heading is at index 3, so a value above 4 keeps the line before the exit codes, read
    // next, below that heading.
    ASSERT_GT(codes, 4);
    EXPECT_EQ(lines[codes - 1], u""_s) << "a blank line before the exit codes";
    for (const char* code : {"  0  ", "  1  ", "  2  "})
        EXPECT_TRUE(AccountsHelp().contains(QString::fromUtf8(code))) << code;
    // Every option's text starts in the same column (wide characters count two).
    qsizetype column = -1;
    // From the line after the options heading up to, but not including, the blank line before the
    // exit codes.
    for (qsizetype i = 4; i < codes - 1; ++i) {
        // The search starts at 2 to step over the indent, so it finds the gap between the option
        // and its text; -1 means there is no such gap.
        const qsizetype at = lines[i].indexOf(u"  "_s, 2);
        ASSERT_GT(at, 0) << lines[i].toStdString();
        const QString option = lines[i].left(at);
        int width = 0;
        // Counted in terminal columns: an option "  --x 文件" is six narrow characters and two wide
        // ones, 6 + 4 = 10. With a gap of three spaces its text starts at column 13.
        for (const QChar ch : option)
            width += ch.unicode() >= 0x2E80 ? 2 : 1;
        qsizetype textAt = at;
        while (textAt < lines[i].size() && lines[i][textAt] == u' ')
            ++textAt;
        const qsizetype shownColumn = width + (textAt - at);
        // The first option sets the column and the later ones are compared with it, so the help
        // may move the whole column without breaking the test.
        if (column < 0)
            column = shownColumn;
        EXPECT_EQ(shownColumn, column) << lines[i].toStdString();
    }
}

} // namespace
