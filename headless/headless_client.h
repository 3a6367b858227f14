#pragma once

// One run of the client without a display: the update check, the kept sign-in (or the wait for a
// sign-in file when there is none, or it has expired), the web zone login, the zone connection
// and the loops, as the windowed client plays them. Nobody is there to click: what a window would
// show goes to the status log (kept in status.log by the caller) and to stderr, a message that
// would wait in a box is a line there, and a start that needs a person ends with its exit code.
//
//   HeadlessClient client({folder, services, packetLogFile, startLines, exitWhenSignInNeeded});
//   client.Start();   // queued work follows in the event loop

#include "app/service_settings.h"
#include "app/watched_client.h"
#include "app/working_folder.h"
#include "game/run_context.h"
#include "headless/headless_loops.h"
#include "session/shell_actions.h"
#include "session/status_log.h"
#include "web/sign_in_pages.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace xy {
class PacketLogFile;
class ZoneClient;
} // namespace xy

namespace xy::play {
class KeptSignInController;
class SignInWait;
class PushController;
class UnattendedPlayController;
} // namespace xy::play

namespace xy::headless {

class HeadlessClient : public QObject,
                       public ShellActions,
                       public LogSink,
                       public app::WatchedClient {
    Q_OBJECT
public:
    struct Options {
        app::WorkingFolder folder;
        app::ServiceSettings services;
        // Every packet both ways is written here from the start (empty: no file).
        QString packetLogFile = {};
        // Said in the status log once logged in (a working folder without its lock).
        QStringList startLines = {};
        // --exit-when-sign-in-needed: a sign-in that nobody can make here ends the program with
        // ExitSignInNeeded instead of waiting for a sign-in file.
        bool exitWhenSignInNeeded = false;
    };

    explicit HeadlessClient(Options options, QObject* parent = nullptr);
    ~HeadlessClient() override;

    // The update check, the folders, then the kept sign-in or the wait for one. Blocks for the
    // web calls of the start, as the windowed client's sign-in window does.
    void Start();
    // False when a packet log file was asked for and cannot be written.
    bool PacketLogFileOpen() const;

    HeadlessLoops& Loops() { return *m_loops; }
    play::UnattendedPlayController& Unattended() { return *m_unattended; }
    play::SignInWait& SignInWaiting() { return *m_signInWait; }

    // The end has been asked for from outside (a signal, a request): the program ends with 0.
    void MarkEnding() {
        m_ending = true;
        m_endAsked = true;
    }

    // ControlledClient: what the control channel asks.
    play::ClientPhase CurrentPhase() const override;
    RunContext& Context() override { return m_ctx; }
    StatusLog& Log() override { return m_log; }
    play::LoopStarter& Starter() override { return m_loops->Starter(); }
    std::optional<stats::StatsSummary> SessionSummary() const override;
    std::optional<stats::StatsSummary> StatisticsFigures() const override;
    QJsonValue PlanStatus() const override;
    bool StartPlan(QString* reason) override;
    void StopPlan() override;
    bool StopCreditFarming() override;
    qint64 PushFailures() const override;
    std::optional<control::StatusNews> LastNews() const override;
    QJsonObject AnswerSignIn(const control::Request& request) override;
    bool Headless() const override { return true; }
    bool ShowItself() override { return false; }
    void EndAsAsked() override;

    // WatchedClient
    Reconnector* Reconnection() const override;

    // ShellActions: nobody can click, so a message is a line and the title a line too.
    void ShowMessage(const QString& text, const QString& title) override;
    void EndProgram(int exitCode) override;
    void HideMainWindow() override {}
    void SetMainTitle(const QString& title) override;

    // LogSink: no box to show it in; each line goes to stderr as it is written instead.
    void ShowStatusLog(const QString& /*content*/) override {}

Q_SIGNALS:
    // The first zone login has been answered with the player's details.
    void loggedIn();

private:
    // Start-up (headless_start.cpp).
    bool CheckForUpdate();
    void SignInWithKeptCookies();
    // A person must sign in: the wait for a sign-in file, or with --exit-when-sign-in-needed the
    // end with ExitSignInNeeded (the push message sign-in-needed says why, unless told already).
    void NeedSignIn(const QString& why, bool told = false);
    void OnWaitedSignIn(bool gameOpen, const QString& line);
    void OnSignInNeededDuringPlay();

    // Play (headless_play.cpp): the zone client, the loops' routes and the reconnection.
    void Play();
    void StartAccount();
    void WaitForGameAtStart(bool keyGiven);

    void Say(const QString& line);

    Options m_options;
    SignInPages m_pages;
    RunContext m_ctx;
    StatusLog m_log;
    std::unique_ptr<PacketLogFile> m_packetLogFile;
    // The push messages: told news by the loops, so it is made before them and ends after them.
    std::unique_ptr<play::PushController> m_push;
    std::unique_ptr<HeadlessLoops> m_loops;
    std::unique_ptr<play::UnattendedPlayController> m_unattended; // after the loops it watches
    std::unique_ptr<ZoneClient> m_zone;
    // The kept sign-in: after the log and the context it writes to.
    std::unique_ptr<play::KeptSignInController> m_keptSignIn;
    std::unique_ptr<play::SignInWait> m_signInWait; // uses m_keptSignIn
    bool m_playing = false;      // signed in: the zone client exists or is being made
    bool m_waitingAgain = false; // waiting for a sign-in file after a lost web session
    bool m_loggedIn = false;     // the first title comes with the zone login reply
    bool m_ending = false;
    bool m_endAsked = false;
};

} // namespace xy::headless
