/*
 * Turns a command line into a zip of diagnostics. BundleMain puts the verb first,
 * ParseBundleCommand reads the rest into a BundleCommand that carries either a folder or an error
 * text, and RunBundle asks the client for its status, collects the bundle and writes it. RunBundle
 * only gathers its messages in an Output, which BundleMain prints afterwards, and it reaches the
 * client only through the function passed to it.
 */
#include "bundle_command.h"

#include "diag/bundle.h"
#include "util/command_help.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace xy::ctl {

namespace {

enum BundleExit { kWritten = 0, kNotWritten = 1 };

const CommandHelp& Help() {
    static const CommandHelp help{
        u"xingye-ctl bundle"_s,
        u"文件夹 [-o 文件.zip] [--since 24h]"_s,
        u"把工作文件夹的诊断资料打成一个 zip，可以发给别人帮忙查问题：状态日志、客户端日志、"
        u"最后几分钟的数据包记录、options.ini、plan.ini、config.ini、版本、正在运行的客户端的"
        u"状态和统计摘要，里面的 README.txt 说明收了什么、截去了什么。保存的登录、推送的密钥和"
        u"登录浏览器的资料从不收入，所有密钥、令牌、密码和网址的参数都已隐去；最大 10 MB，"
        u"只有你自己能读。"_s,
        {{u"-o, --output 文件.zip"_s,
          u"写到这个文件（默认：当前文件夹的 xingye-diag-文件夹名-时间.zip）"_s},
         {u"--since 时长"_s, u"只收这段时间内写过的日志，如 24h、30m、2d"_s},
         {u"-h, --help"_s, u"显示本帮助并退出"_s}},
        {{kWritten, u"诊断包已写好"_s},
         {kNotWritten, u"诊断包无法写入"_s},
         {kUsage, u"命令行有误"_s}}};
    return help;
}

} // namespace

// The last character is the unit and what stands before it must be a positive whole number: "30m"
// gives 30 * 60 = 1800 seconds, while "h" and "0h" give nothing.
std::optional<std::chrono::seconds> ParseSpan(const QString& text) {
    if (text.size() < 2)
        return std::nullopt;
    bool ok = false;
    const qint64 number = text.chopped(1).toLongLong(&ok);
    // The bound applies before the unit: at most 315360000, which even times 86400 stays far
    // inside 64 bits.
    if (!ok || number <= 0 || number > 3650LL * 24 * 3600)
        return std::nullopt;
    const QChar unit = text.back();
    const qint64 factor = unit == u's'   ? 1
                          : unit == u'm' ? 60
                          : unit == u'h' ? 3600
                          : unit == u'd' ? 86400
                                         : 0;
    // A bare number ends here too: "24" is read as 2 with the unit "4".
    if (factor == 0)
        return std::nullopt;
    return std::chrono::seconds(number * factor);
}

// Stops at the first problem or at a help option, so the caller must look at help and error before
// it uses the folder.
BundleCommand ParseBundleCommand(const QStringList& arguments) {
    BundleCommand command;
    const QStringList args = arguments.mid(2);
    bool optionsEnd = false;
    QStringList folders;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (optionsEnd || !arg.startsWith(u'-') || arg == u"-"_s) {
            folders.append(arg);
            continue;
        }
        // Only long options split at "=": "--since=2d" does, "-o=x" stays whole and is reported as
        // unknown.
        const qsizetype equals = arg.startsWith(u"--"_s) ? arg.indexOf(u'=') : -1;
        const QString name = equals > 0 ? arg.left(equals) : arg;
        // Without "=" this takes the next argument and moves i past it, so each option may call it
        // only once. The argument is taken even when it begins with "-".
        const auto value = [&]() -> std::optional<QString> {
            if (equals > 0)
                return arg.mid(equals + 1);
            if (i + 1 < args.size())
                return args[++i];
            return std::nullopt;
        };
        if (name == u"--"_s) {
            optionsEnd = true;
        } else if (name == u"-h"_s || name == u"--help"_s) {
            command.help = true;
            return command;
        } else if (name == u"-o"_s || name == u"--output"_s) {
            const std::optional<QString> file = value();
            // "--output=" gives an empty name, which must be refused here because RunBundle reads
            // an empty output as a wish for the default name.
            if (!file || file->isEmpty()) {
                command.error = name + u" 后面缺少文件名"_s;
                return command;
            }
            command.output = *file;
        } else if (name == u"--since"_s) {
            const std::optional<QString> span = value();
            command.since = span ? ParseSpan(*span) : std::nullopt;
            if (!command.since) {
                command.error = u"--since 后面要跟时长，如 24h、30m 或 2d"_s;
                return command;
            }
        } else {
            command.error = UnknownOptionProblem(arg);
            return command;
        }
    }
    if (folders.size() != 1)
        command.error = folders.isEmpty() ? NoFolderProblem() : OneFolderProblem(u"bundle"_s);
    else
        command.folder = folders.first();
    return command;
}

// A missing status does not fail the command: the bundle is written with a note in its place. Only
// a folder that is not one, or a zip that cannot be written, gives kNotWritten.
int RunBundle(const BundleCommand& command, Output& output, const StatusAsk& ask) {
    const QFileInfo folder(command.folder);
    if (!folder.isDir()) {
        output.err += u"xingye-ctl: "_s + VisibleText(command.folder) + u"：不是文件夹\n"_s;
        return kNotWritten;
    }
    diag::BundleOptions options;
    options.folder = folder.absoluteFilePath();
    options.since = command.since;
    const control::Reply reply = ask(options.folder);
    // An answer without a true "ok" counts as no status as well. The note then takes the reply's
    // error, or "no answer" when that is empty.
    if (reply.outcome == control::Reply::Outcome::Answered && reply.answer.value("ok"_L1).toBool())
        options.status = reply.answer;
    else
        options.statusNote = reply.error.isEmpty() ? u"no answer"_s : reply.error;
    const QString path =
        command.output.isEmpty()
            ? QDir::current().filePath(diag::DefaultBundleName(options.folder, options.now))
            : command.output;
    const diag::Bundle bundle = diag::MakeBundle(options);
    QString error;
    if (!diag::WriteBundleZip(bundle, path, &error)) {
        output.err += u"xingye-ctl: 诊断包无法写入 "_s + VisibleText(path) + u"："_s +
                      VisibleText(error) + u'\n';
        return kNotWritten;
    }
    output.out += u"诊断包已写入 "_s + VisibleText(path) + u"（"_s +
                  QString::number(QFileInfo(path).size()) + u" 字节）\n"_s;
    return kWritten;
}

int BundleMain(const QStringList& arguments) {
    QStringList ordered = arguments;
    // Options may stand before the verb: "--since 2h bundle d" becomes "bundle --since 2h d", the
    // order ParseBundleCommand expects. The search starts at 1 to pass over the program's name,
    // and "bundle" must be among the arguments, since removeAt does not accept the -1 of a failed
    // search.
    ordered.removeAt(ordered.indexOf(u"bundle"_s, 1));
    ordered.insert(1, u"bundle"_s);
    const BundleCommand command = ParseBundleCommand(ordered);
    if (command.help) {
        std::fputs(HelpText(Help()).toUtf8().constData(), stdout);
        return kWritten;
    }
    if (!command.error.isEmpty()) {
        std::fputs(UsageErrorText(Help(), command.error).toUtf8().constData(), stderr);
        return kUsage;
    }
    Output output;
    const int code = RunBundle(command, output, [](const QString& folder) {
        return control::Ask(folder, {control::RequestKind::Status, {}, {}}, kBundleStatusMs);
    });
    std::fputs(output.out.toUtf8().constData(), stdout);
    std::fputs(output.err.toUtf8().constData(), stderr);
    return code;
}

} // namespace xy::ctl
