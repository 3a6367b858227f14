// xingye-ctl: asks running clients through their working folders' control channels.

#include "ctl/ctl_command.h"

#include <QCoreApplication>

#include <cstdio>

// Help goes to stdout with code 0, while a usage error goes to stderr with code 2, so a script can
// tell them apart. The event loop is not started: Run asks the folders and returns before anything
// is printed.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const xy::ctl::Command command = xy::ctl::ParseCommand(app.arguments());
    if (command.help) {
        std::fputs(qPrintable(xy::ctl::Usage()), stdout);
        return xy::ctl::kAllAnswered;
    }
    if (!command.error.isEmpty()) {
        std::fprintf(stderr, "xingye-ctl: %s\n%s", qPrintable(command.error),
                     qPrintable(xy::ctl::Usage()));
        return xy::ctl::kUsage;
    }
    xy::ctl::Output output;
    const int code = xy::ctl::Run(command, output,
                                  [](const QString& folder, const xy::control::Request& request) {
                                      return xy::control::Ask(folder, request);
                                  });
    // Results and complaints stay on separate streams, so the JSON can be piped even when some
    // folders failed.
    std::fputs(output.out.toLocal8Bit().constData(), stdout);
    std::fputs(output.err.toLocal8Bit().constData(), stderr);
    return code;
}
