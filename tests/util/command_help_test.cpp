// The one help style of every program: the usage line, what it does, the options in one column
// with continuation lines under their text, the exit codes; and the version line.

#include "util/command_help.h"

#include <QCommandLineParser>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(CommandHelp, LaysOutUsageOptionsAndExitCodes) {
    const xy::CommandHelp help{
        .program = u"xingye-ctl"_s,
        .arguments = u"[选项] 命令 文件夹…"_s,
        .description = u"问客户端现在怎样。"_s,
        .options = {{u"--json"_s, u"输出 JSON"_s}, {u"--timeout SECONDS"_s, u"等多久\n然后放弃"_s}},
        .exitCodes = {{0, u"成功"_s}, {2, u"命令行有误"_s}}};
    // The longest option sets the column: 2 spaces, 17 characters of "--timeout SECONDS" and 2
    // more put every text at column 21. "--json" is padded to that width, and the line after "\n"
    // in an option's text is indented by the same 21.
    EXPECT_EQ(xy::HelpText(help), u"用法：xingye-ctl [选项] 命令 文件夹…\n"
                                  u"问客户端现在怎样。\n"
                                  u"\n选项：\n"
                                  u"  --json             输出 JSON\n"
                                  u"  --timeout SECONDS  等多久\n"
                                  u"                     然后放弃\n"
                                  u"\n退出码：\n"
                                  u"  0  成功\n"
                                  u"  2  命令行有误\n"_s);
    EXPECT_EQ(xy::UsageErrorText(help, u"未知的选项 --x"_s),
              u"xingye-ctl: 未知的选项 --x\n用法：xingye-ctl [选项] 命令 文件夹…\n"
              u"详细说明：xingye-ctl --help\n"_s);
    // The version is taken from ProgramVersion() so that a new version needs no change here. An
    // empty one would also match, hence the next check.
    EXPECT_EQ(xy::VersionText(u"xingye-ctl"_s), u"xingye-ctl "_s + xy::ProgramVersion() + u'\n');
    EXPECT_FALSE(xy::ProgramVersion().isEmpty());
}

TEST(CommandHelp, NamesWhatTheParserRefused) {
    // The third argument names a value, so this option requires one; the help shows that name in
    // capitals.
    const QCommandLineOption value(u"workdir"_s, u"文件夹"_s, u"dir"_s);
    const QCommandLineOption flag({u"h"_s, u"help"_s}, u"说明"_s);
    const auto lines = xy::HelpOptionsOf({value, flag});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].names, u"--workdir DIR"_s);
    // One-letter names get one dash and longer names two, in the order given to the option.
    EXPECT_EQ(lines[1].names, u"-h, --help"_s);
    struct Case {
        QStringList arguments;
        QString problem;
    };
    // The first argument stands for the program's name, which parse() skips. The cases are an
    // unknown long option, an unknown short one and a known option without its value.
    for (const Case& c : {Case{{u"p"_s, u"--bogus"_s}, u"未知的选项 --bogus"_s},
                          Case{{u"p"_s, u"-x"_s}, u"未知的选项 -x"_s},
                          Case{{u"p"_s, u"--workdir"_s}, u"--workdir 后面缺少值"_s}}) {
        QCommandLineParser parser;
        parser.addOptions({value, flag});
        ASSERT_FALSE(parser.parse(c.arguments));
        EXPECT_EQ(xy::ParseProblem(parser, c.arguments), c.problem);
    }
}

} // namespace
