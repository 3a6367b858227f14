/*
 * Runs the push test on the folder the command line resolves to, prints the lines it returns and
 * turns its delivery flag into the exit code.
 */
#include "push_test_command.h"

#include "app/working_folder.h"
#include "push/push_test_run.h"

#include <cstdio>

namespace xy::app {

int RunPushTestCommand(const CommandLine& commandLine) {
    const WorkingFolder folder = ResolveWorkingFolder(commandLine);
    // Starts false, so a test that leaves it alone exits with 1.
    bool allDelivered = false;
    const QStringList lines = push::RunPushTest(folder.root, &allDelivered);
    for (const QString& line : lines)
        std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    return allDelivered ? 0 : 1;
}

} // namespace xy::app
