/*
 * Turns a periodic status reading into at most one cure per look. Look hands the channel's status
 * and the wall-clock time to m_counter, which keeps the history between looks and picks the cure.
 * Say reports the stall, then RestartLoop, the reconnector or the program's end deals with it. The
 * second half of a restart and the program's end are queued on the event loop, so Look returns
 * before they happen.
 */
#include "stall_watch.h"

#include "app/watched_client.h"
#include "auto/reconnector.h"
#include "control/status_words.h"
#include "game/run_context.h"
#include "play/control_bridge.h"
#include "play/loop_controller.h"
#include "play/loop_starter.h"
#include "session/status_log.h"
#include "util/delay.h"
#include "util/exit_codes.h"
#include "util/gbk.h"
#include "util/wall_clock.h"

using namespace Qt::StringLiterals;

namespace xy::app {

StallWatch::StallWatch(WatchedClient& client, play::ControlBridge& channel, QObject* parent)
    : QObject(parent), m_client(client), m_channel(channel) {
    m_timer.setInterval(ScaledMs(kLookMs));
    connect(&m_timer, &QTimer::timeout, this, &StallWatch::Look);
    m_timer.start();
}

// Returns the first running loop in the order wild, fast, credit, skipping those that do not
// exist; null when none runs, and RestartLoop then does nothing.
play::LoopController* StallWatch::RunningLoop() {
    const play::LoopStarter::Loops& loops = m_client.Starter().AllLoops();
    for (play::LoopController* loop : {loops.wild, loops.fast, loops.credit})
        if (loop != nullptr && loop->State().IsRunning())
            return loop;
    return nullptr;
}

void StallWatch::Say(const QString& text) {
    m_client.Log().AppendLog(GbkFromQString(text));
    // Loaded once, so that the null test and the call use the same pointer.
    if (PlayerNewsSink* news = m_client.Context().news.load())
        news->Tell({u"stalled"_s, {}, text});
}

void StallWatch::RestartLoop() {
    play::LoopController* loop = RunningLoop();
    if (loop == nullptr)
        return;
    // As the stop button, then the start button once the run in progress has played out: the
    // loop starts again with the choice its window shows, which is what ran.
    loop->StartOrStop();
    // The context object of the connection below: deleting it disconnects the handler, so one
    // restart answers one stop. As a child of the watch it also goes when the watch goes.
    auto* restart = new QObject(this);
    connect(&loop->State(), &LoopState::changed, restart, [loop, restart](LoopState::Phase phase) {
        if (phase != LoopState::Phase::Idle)
            return;
        // Not a plain delete, because the handler is still running on this object's connection.
        restart->deleteLater();
        // The start waits for the next pass of the event loop, after the Idle signal has been
        // handled. Idle is tested again there because StartOrStop is a toggle: on a loop started
        // meanwhile it would stop it.
        QTimer::singleShot(0, [loop] {
            if (loop->State().IsIdle())
                loop->StartOrStop();
        });
    });
}

void StallWatch::Look() {
    const control::Status status = m_channel.CurrentStatus();
    const control::StallCure cure = m_counter.Look(status, WallClockNow());
    if (cure == control::StallCure::None)
        return;
    const control::HealthVerdict& verdict = m_counter.LastVerdict();
    const QString stall = u"挂机停滞：%1已 %2没有进展"_s.arg(control::LoopText(status.loop),
                                                             control::SpanText(verdict.quietSec));
    switch (cure) {
    case control::StallCure::RestartLoop:
        Say(stall + u"，停止后重新开始"_s);
        RestartLoop();
        break;
    case control::StallCure::Reconnect: {
        Reconnector* reconnector = m_client.Reconnection();
        // No reconnector yet, or a renewal that is refused, falls back to the milder cure, so the
        // stall is still acted on.
        if (reconnector != nullptr && reconnector->RenewLogin()) {
            Say(stall + u"（半小时内第二次），重新连接"_s);
        } else {
            Say(stall + u"（半小时内第二次），无法重新连接，停止后重新开始"_s);
            RestartLoop();
        }
        break;
    }
    case control::StallCure::End:
        Say(stall + u"（半小时内第三次），退出（退出码 %1），以便重新启动"_s.arg(ExitStalled));
        // No further look may count another stall while the end is queued.
        m_timer.stop();
        // After the line has been shown and the message queued.
        QTimer::singleShot(0, this, [client = &m_client] { client->EndProgram(ExitStalled); });
        break;
    case control::StallCure::None:
        break;
    }
}

} // namespace xy::app
