// xingye-ctl: asks running clients through their working folders' control channels.

#include "ctl/bundle_command.h"
#include "ctl/ctl_command.h"
#include "ctl/health_command.h"
#include "ctl/log_command.h"
#include "ctl/sign_in_command.h"
#include "ctl/view_commands.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A name that is not UTF-8 would reach the client as another folder's (with U+FFFD in it).
    const int notUtf8 = xy::ctl::FirstArgumentNotUtf8(argc, argv);
    if (notUtf8 < 0 && xy::ctl::CommandWord(app.arguments()) == QStringLiteral("health"))
        return xy::ctl::HealthMain(app.arguments());
    if (notUtf8 < 0 && xy::ctl::CommandWord(app.arguments()) == QStringLiteral("bundle"))
        return xy::ctl::BundleMain(app.arguments());
    if (notUtf8 < 0 && xy::ctl::CommandWord(app.arguments()) == QStringLiteral("log"))
        return xy::ctl::LogMain(app.arguments());
    if (notUtf8 < 0 && (xy::ctl::CommandWord(app.arguments()) == QStringLiteral("bag") ||
                        xy::ctl::CommandWord(app.arguments()) == QStringLiteral("stats")))
        return xy::ctl::ViewMain(app.arguments());
    if (notUtf8 < 0 && xy::ctl::CommandWord(app.arguments()) == QStringLiteral("sign-in"))
        return xy::ctl::SignInMain(app.arguments());
    xy::ctl::Command command = xy::ctl::ParseCommand(app.arguments());
    if (notUtf8 > 0) {
        command = {};
        command.error = QStringLiteral("第 %1 个参数不是有效的 UTF-8：%2")
                            .arg(notUtf8)
                            .arg(xy::ctl::VisibleText(app.arguments().value(notUtf8)));
    }
    if (command.help) {
        std::fputs(xy::ctl::Usage().toUtf8().constData(), stdout);
        return xy::ctl::kAllAnswered;
    }
    if (command.version) {
        std::fputs(xy::ctl::Version().toUtf8().constData(), stdout);
        return xy::ctl::kAllAnswered;
    }
    if (!command.error.isEmpty()) {
        std::fputs(xy::ctl::UsageErrorText(command.error).toUtf8().constData(), stderr);
        return xy::ctl::kUsage;
    }
    xy::ctl::Output output;
    const int code = xy::ctl::Run(command, output,
                                  [](const QString& folder, const xy::control::Request& request) {
                                      return xy::control::Ask(folder, request);
                                  });
    std::fputs(output.out.toUtf8().constData(), stdout);
    std::fputs(output.err.toUtf8().constData(), stderr);
    return code;
}
