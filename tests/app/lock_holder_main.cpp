// A process of its own that takes a working folder's lock, for the lock's tests:
//
//   xy_lock_holder DIR hold      prints held, in-use or unavailable; a holder keeps the folder
//                                until its standard input closes
//   xy_lock_holder DIR churn N   N times: waits until it holds the folder, marks the folder as
//                                its own (DIR/holder, made only if absent) for a moment, then
//                                lets it go; prints both and ends with 1 when it found the mark
//                                of another holder, else done

#include "app/working_folder_lock.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {

using xy::app::WorkingFolderLock;

const char* Word(WorkingFolderLock::State state) {
    switch (state) {
    case WorkingFolderLock::State::Held:
        return "held";
    case WorkingFolderLock::State::InUse:
        return "in-use";
    case WorkingFolderLock::State::Unavailable:
        return "unavailable";
    }
    return "?";
}

int Hold(const QString& dir) {
    const WorkingFolderLock lock(dir);
    std::printf("%s\n", Word(lock.GetState()));
    std::fflush(stdout);
    if (lock.Locked()) {
        char byte = 0;
        while (::read(STDIN_FILENO, &byte, 1) > 0) {
        }
    }
    return 0;
}

int Churn(const QString& dir, int rounds) {
    const std::string mark = (dir + QStringLiteral("/holder")).toStdString();
    for (int round = 0; round < rounds; ++round) {
        for (;;) {
            const WorkingFolderLock lock(dir);
            if (lock.GetState() == WorkingFolderLock::State::Unavailable) {
                std::printf("unavailable\n");
                return 2;
            }
            if (!lock.Locked()) {
                sched_yield();
                continue;
            }
            const int fd = ::open(mark.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
            if (fd < 0) {
                std::printf("both\n");
                return 1;
            }
            ::close(fd);
            sched_yield();
            ::unlink(mark.c_str());
            break;
        }
    }
    std::printf("done\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[2]) == "hold")
        return Hold(QString::fromLocal8Bit(argv[1]));
    if (argc >= 4 && std::string(argv[2]) == "churn")
        return Churn(QString::fromLocal8Bit(argv[1]), std::atoi(argv[3]));
    std::fprintf(stderr, "usage: xy_lock_holder DIR hold | DIR churn N\n");
    return 2;
}
