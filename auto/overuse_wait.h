#pragma once

// The game's over-use notice ("由于刷级太快，您的账号被封停1个小时") suspends the account for an
// hour, and the wild battle loop stops at the end of its battle. Nobody may be there to start it
// again (a client started with --start wild): the hour is waited out, a minute more for the
// game's clock, and the loop goes on with what it fought. Should the game still refuse, the
// notice comes again and so does the wait.
//
//   OveruseWait wait(ctx, log, wild.Runner(), [&] { wild.ResumeLastRun(); return true; });
//
// The wait is a timer on the scaled clock, on the window thread.

#include "auto/loop_runner.h"
#include "game/run_context.h"
#include "session/status_log.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace xy {

class OveruseWait : public QObject {
    Q_OBJECT
public:
    // The suspension the notice announces, and the margin on top of it.
    static constexpr int kSuspensionMs = 60 * 60 * 1000;
    static constexpr int kMarginMs = 60 * 1000;

    // resume starts the loop again and says whether it did (false: something else runs now).
    // Everything given must outlive this; window thread.
    OveruseWait(RunContext& ctx, StatusLog& log, LoopRunner& runner, std::function<bool()> resume,
                QObject* parent = nullptr);

    // Whether the hour is being waited out.
    bool Waiting() const { return m_timer.isActive(); }

Q_SIGNALS:
    // The wait is over and the loop was started again.
    void resumed();

private:
    void OnLoopStopped();
    void OnWaited();

    RunContext& m_ctx;
    StatusLog& m_log;
    LoopRunner& m_runner;
    std::function<bool()> m_resume;
    QTimer m_timer;
};

} // namespace xy
