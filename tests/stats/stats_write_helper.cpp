// Writes battles to a statistics database until it is killed, and says on stdout how many rows
// are written so far ("written N"), so that a test can kill it in the middle of its writes.

#include "stats/stats_recorder.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    xy::stats::StatsRecorder recorder({.path = QString::fromLocal8Bit(argv[1])});
    const xy::BattleFacts facts{.map = 72, .monster = 240, .skill = 0x012E};
    for (int round = 1;; ++round) {
        for (int i = 0; i < 10; ++i) {
            recorder.BattlesStarted(facts);
            recorder.BattlesFinished(facts);
        }
        recorder.Flush();
        if (!recorder.Enabled())
            return 1;
        std::printf("written %lld\n", static_cast<long long>(recorder.RowsWritten()));
        std::fflush(stdout);
    }
}
