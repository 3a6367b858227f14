#pragma once

// Unattended play, without a window: the options in the working folder's options.ini (read at
// the start and whenever they are saved), the reconnection after a lost connection, the stop
// conditions of the loops, and the news whenever a loop stops by itself (the over-use notice, a
// stop condition, a lost connection, a reconnection given up): for the run's news sink (the push
// messages) and, when the options want it, stoppedByItself() for the notification area. The
// window 选项 that edits the options is joined to it by controllers/options_window_controller.h.
//
//   UnattendedPlayController play(folder, ctx, log);   // beside the loops' controllers
//   play.AddLoop(wild.Runner());
//   play.Attach(zone, shell, webApiHost);               // once the zone client exists

#include "auto/loop_runner.h"
#include "game/run_context.h"
#include "push/push_settings.h"
#include "session/shell_actions.h"
#include "session/status_log.h"
#include "util/play_options.h"
#include "web/sign_in_pages.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace xy {
class Reconnector;
class ZoneClient;
} // namespace xy

namespace xy::play {

class PushController;

class UnattendedPlayController : public QObject {
    Q_OBJECT
public:
    // folder: the working folder. Everything given must outlive this controller.
    UnattendedPlayController(const QString& folder, RunContext& ctx, StatusLog& log,
                             QObject* parent = nullptr);
    ~UnattendedPlayController() override;

    // A loop whose stops are watched and whose stop conditions are set; resume starts again what
    // ran, for a loop that ran when the connection was lost and that no longer runs once the
    // client is back (after a reconnection or a new sign-in); empty: it stays stopped. runner
    // must outlive this controller. selfStop: the reason told when the loop's own run ended it
    // after runs had been played (a wild battle's monster gone: monster-gone; anything else:
    // error).
    void AddLoop(LoopRunner& runner, std::function<void()> resume = {},
                 QString selfStop = QStringLiteral("error"));
    // The push messages: their settings saved with the options; must outlive this.
    void SetPush(PushController* push) { m_push = push; }
    PushController* Push() const { return m_push; }
    // A loop of its own kind (credit farming): stop is its stop click when it runs, returning
    // whether it did; called when the connection is lost for good.
    void AddOtherLoop(std::function<bool()> stop);
    // Reconnection over this zone client, with the web zone login on webApiHost; the sign-in
    // pages tell a closed game from an expired sign-in (none: every login without a key asks for
    // a sign-in).
    void Attach(ZoneClient& zone, ShellActions& shell, const Text& webApiHost,
                const SignInPages* pages = nullptr);
    // The program is ending: no reconnection any more.
    void ProgramEnding();
    // The player has signed in again after signInNeeded: log in, then the loops that ran go on.
    void SignedInAgain();
    // This loop stopped for a lost login of its own (credit farming's award call): it goes on
    // after the next reconnection.
    void MarkForResume(LoopRunner& runner);
    // Whether the client waits without a window for a sign-in needed during play: that wait
    // tells the push message itself, saying what to do, and no second one goes out from here.
    void SetSignInWaited(std::function<bool()> waited) { m_signInWaited = std::move(waited); }

    const PlayOptions& Options() const { return m_file.Options(); }
    Reconnector* Reconnection() const { return m_reconnector.get(); }
    // Where the options are kept.
    const QString& Path() const { return m_path; }

    // Stores the options in options.ini (and the push settings, when there are push messages)
    // and applies them; false with the reason when the file could not be written (the old one
    // stays, and the options in use with it).
    bool Save(const PlayOptions& options,
              const std::optional<push::PushSettings>& push = std::nullopt,
              QString* failure = nullptr);

Q_SIGNALS:
    // The web session is gone during unattended play: the sign-in window is wanted again.
    void signInNeeded();
    // The options have been read (at the start, and after each save).
    void optionsApplied();
    // A loop stopped by itself and the options want it said in the notification area.
    void stoppedByItself(const QString& why);

private:
    struct Loop {
        LoopRunner* runner;
        std::function<void()> resume;
        QString selfStop;
        bool resumeAfter = false; // ran when the connection was lost: goes on once back
    };

    void Load();
    void Apply();
    void OnLoopStopped(LoopRunner& runner);
    void OnConnectionGone(const QString& why);
    // The news for the push messages, and stoppedByItself() for the notification area.
    void Notify(const QString& why, const QString& reason);
    void Tell(const QString& event, const QString& reason, const QString& text);

    QString m_path;
    RunContext& m_ctx;
    StatusLog& m_log;
    PlayOptionsFile m_file;
    std::vector<Loop> m_loops;
    std::vector<std::function<bool()>> m_otherLoops;
    std::unique_ptr<Reconnector> m_reconnector;
    bool m_notifySignIn = false; // a sign-in is needed while no loop runs
    PushController* m_push = nullptr;
    QString m_goneReason;     // connection-lost or reconnect-gave-up, for the loops it stops
    bool m_signingIn = false; // the loops stop for a sign-in: its own news says so
    std::function<bool()> m_signInWaited;
    // 当前状态 while a lost connection is being made good, shown again once it is.
    QString m_activityBeforeLoss;
};

} // namespace xy::play
