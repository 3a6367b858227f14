#include "sign_in_command.h"

#include "control/status_words.h"
#include "util/command_help.h"
#include "util/private_file.h"
#include "util/sign_in_text.h"

#include <QDir>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace xy::ctl {

namespace {

const CommandHelp& Help() {
    static const CommandHelp help{
        u"xingye-ctl sign-in"_s,
        u"文件夹 --cookies 文件"_s,
        u"把保存的登录（在有桌面的电脑上用 xingye --sign-in-only 得到的 sign-in.cookies）交给"
        u"这个工作文件夹里正在等待登录的客户端。文件须是你自己的、权限 600；客户端像检查放进"
        u"工作文件夹的文件一样检查它，收下后立即继续。文件内容只经过只有你能用的控制通道，"
        u"从不显示。"_s,
        {{u"--cookies 文件"_s, u"保存的登录文件"_s}, {u"-h, --help"_s, u"显示本帮助并退出"_s}},
        {{kAllAnswered, u"客户端收下了登录"_s},
         {kNoClient, u"这个文件夹里没有正在运行的客户端"_s},
         {kUsage, u"命令行有误，或文件不能交出"_s},
         {kRefused, u"客户端没有收下（原因会说明），或没有及时应答"_s}}};
    return help;
}

SignInCommand Error(const QString& text) {
    SignInCommand command;
    command.error = text;
    return command;
}

} // namespace

SignInCommand ParseSignInCommand(const QStringList& arguments) {
    SignInCommand command;
    const QStringList args = arguments.mid(2);
    QStringList folders;
    bool optionsEnd = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (optionsEnd || !arg.startsWith(u'-') || arg == u"-"_s) {
            folders.append(arg);
            continue;
        }
        const qsizetype equals = arg.startsWith(u"--"_s) ? arg.indexOf(u'=') : -1;
        const QString name = equals > 0 ? arg.left(equals) : arg;
        if (name == u"--"_s) {
            optionsEnd = true;
        } else if (name == u"-h"_s || name == u"--help"_s) {
            command.help = true;
            return command;
        } else if (name == u"--cookies"_s) {
            if (equals > 0)
                command.cookiesFile = arg.mid(equals + 1);
            else if (i + 1 < args.size())
                command.cookiesFile = args[++i];
            else
                return Error(u"--cookies 后面缺少文件"_s);
        } else {
            return Error(UnknownOptionProblem(arg));
        }
    }
    if (folders.size() != 1)
        return Error(folders.isEmpty() ? NoFolderProblem() : OneFolderProblem(u"sign-in"_s));
    if (command.cookiesFile.isEmpty())
        return Error(u"没有给出 --cookies 文件"_s);
    command.folder = folders.first();
    return command;
}

int RunSignIn(const SignInCommand& command, Output& output, const SignInAsk& ask) {
    const QString shownFile = VisibleText(QDir::toNativeSeparators(command.cookiesFile));
    const QString shownFolder = VisibleText(command.folder);
    const PrivateFileRead read = ReadPrivateFile(command.cookiesFile, kSignInFileLimit);
    if (read.outcome != PrivateFileRead::Read) {
        output.err +=
            u"xingye-ctl: "_s + shownFile +
            (read.outcome == PrivateFileRead::Missing ? u" 不存在"_s : u" "_s + read.problem) +
            u"，没有交出（文件须是你自己的，chmod 600）\n"_s;
        return kUsage;
    }
    if (const QString problem = SignInTextProblem(read.bytes); !problem.isEmpty()) {
        output.err += u"xingye-ctl: "_s + shownFile + u" "_s + problem + u"，没有交出\n"_s;
        return kUsage;
    }
    control::Request request;
    request.kind = control::RequestKind::SignIn;
    request.cookies = QString::fromUtf8(read.bytes);
    if (control::RequestLine(request).size() > control::kLongestRequest) {
        output.err += u"xingye-ctl: "_s + shownFile +
                      u" 太大，控制通道一次只能交 4 KiB；请把它直接复制到工作文件夹里，"
                      u"文件名 sign-in.cookies\n"_s;
        return kUsage;
    }
    const control::Reply reply = ask(command.folder, request);
    switch (reply.outcome) {
    case control::Reply::Outcome::NoClient:
        output.err += u"xingye-ctl: "_s + shownFolder + u" 中没有正在运行的客户端\n"_s;
        return kNoClient;
    case control::Reply::Outcome::NotAFolder:
        output.err += u"xingye-ctl: "_s + shownFolder + u": 不是文件夹\n"_s;
        return kNoClient;
    case control::Reply::Outcome::Forbidden:
    case control::Reply::Outcome::Failed:
        output.err += u"xingye-ctl: "_s + shownFolder + u": "_s + VisibleText(reply.error) + u'\n';
        return kRefused;
    case control::Reply::Outcome::Answered:
        break;
    }
    if (!reply.answer.value("ok"_L1).toBool()) {
        output.err += u"xingye-ctl: "_s + shownFolder + u": "_s +
                      VisibleText(control::ReasonText(reply.answer.value("error"_L1).toString())) +
                      u'\n';
        return kRefused;
    }
    output.out += u"xingye-ctl: "_s + shownFolder + u": 客户端已收下登录，继续运行\n"_s;
    return kAllAnswered;
}

int SignInMain(const QStringList& arguments) {
    const SignInCommand command = ParseSignInCommand(arguments);
    if (command.help) {
        std::fputs(HelpText(Help()).toUtf8().constData(), stdout);
        return kAllAnswered;
    }
    if (!command.error.isEmpty()) {
        std::fputs(xy::UsageErrorText(Help(), command.error).toUtf8().constData(), stderr);
        return kUsage;
    }
    Output output;
    const int code =
        RunSignIn(command, output, [](const QString& folder, const control::Request& request) {
            return control::Ask(folder, request, kSignInAnswerMs);
        });
    std::fputs(output.out.toUtf8().constData(), stdout);
    std::fputs(output.err.toUtf8().constData(), stderr);
    return code;
}

} // namespace xy::ctl
