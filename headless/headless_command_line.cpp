/*
 * Runs the shared command line parser of the windowed client and then narrows its result and its
 * help to a program without a window. Parsing refuses the options that need a window and settles
 * the values that mean nothing here. The help is a copy of the shared one, filtered and partly
 * reworded, so options and exit codes not touched here read the same for both programs.
 */
#include "headless_command_line.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace xy::headless {

namespace {

// The options of xingye that xingye-headless takes, as its help names them.
bool TakenHere(const CommandHelp::Option& option) {
    // Compared whole with the help's names, placeholder included: "--cascade" without its N would
    // not match, and the option would stay in the help.
    static const QStringList windowsOnly = {u"--unattended"_s, u"--sign-in-only"_s,
                                            u"--cascade N"_s, u"--screenshots DIR"_s,
                                            u"--capture DIR"_s};
    return !windowsOnly.contains(option.names);
}

} // namespace

app::CommandLine ParseHeadlessCommandLine(const QStringList& arguments) {
    app::CommandLine result = app::ParseCommandLine(arguments);
    // The shared parser's own error comes first, and the result goes back as it is.
    if (!result.error.isEmpty())
        return result;
    const auto windowOnly = [](const QString& option) {
        return u"%1 要有窗口，xingye-headless 没有（在有桌面的电脑上用 xingye %1）"_s.arg(option);
    };
    // One error is reported at a time: --capture together with --sign-in-only names only
    // --capture.
    if (!result.screenshotDir.isEmpty())
        result.error = windowOnly(u"--screenshots"_s);
    else if (!result.captureDir.isEmpty())
        result.error = windowOnly(u"--capture"_s);
    else if (result.signInOnly)
        result.error = windowOnly(u"--sign-in-only"_s);
    // Nobody is ever there to click, and no window is placed: what a launcher passes for the
    // windowed client (--unattended, --cascade N) changes nothing here.
    result.unattended = true;
    result.cascade = 0;
    return result;
}

CommandHelp HeadlessCommandHelp() {
    CommandHelp help = app::ClientCommandHelp();
    help.program = u"xingye-headless"_s;
    help.description =
        u"没有窗口的星野王国挂机助手：用工作文件夹里保存的登录（sign-in.cookies）登录，"
        u"打野怪、刷级、刷学分或执行计划；状态写进工作文件夹的 status.log 和 stderr。"
        u"没有保存的登录或它已失效时，等待放进工作文件夹的新 sign-in.cookies"
        u"（在有桌面的电脑上用 xingye --sign-in-only 生成，或用 xingye-ctl sign-in 交给它）。"_s;
    help.options.erase(
        std::remove_if(help.options.begin(), help.options.end(),
                       [](const CommandHelp::Option& option) { return !TakenHere(option); }),
        help.options.end());
    // The --start text is cut at its first full-width semicolon; a text without one stays whole.
    for (CommandHelp::Option& option : help.options) {
        if (option.names == u"--exit-when-sign-in-needed"_s)
            option.text = u"需要登录时以退出码 6 结束，不等待 sign-in.cookies"_s;
        else if (option.names.startsWith(u"--start "_s))
            option.text = option.text.section(u'；', 0, 0);
    }
    for (CommandHelp::ExitCode& exit : help.exitCodes) {
        if (exit.code == 0)
            exit.text = u"正常结束（SIGTERM、Ctrl+C、xingye-ctl quit）"_s;
        else if (exit.code == 2)
            exit.text = u"命令行、工作文件夹或 config.ini 有误"_s;
    }
    return help;
}

} // namespace xy::headless
