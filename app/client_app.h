#pragma once

// One run of the client, from the sign-in window to the logged-in main window: start-up and the
// update check, the web sign-in in the embedded browser of the sign-in helper, the web zone login
// and the zone connection. It owns the run's state and answers what the connection asks of the
// windows.

#include "app/service_settings.h"
#include "app/watched_client.h"
#include "app/working_folder.h"
#include "game/run_context.h"
#include "models/credit_farming_model.h"
#include "models/fast_levelling_model.h"
#include "models/map_model.h"
#include "models/pet_bag_model.h"
#include "models/profile_model.h"
#include "models/warehouse_model.h"
#include "models/wild_battle_model.h"
#include "play/controlled_client.h"
#include "session/shell_actions.h"
#include "session/status_log.h"
#include "web/sign_in_pages.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace xy {
class PacketLogFile;
class ZoneClient;
} // namespace xy

namespace xy::controllers {
class OptionsWindowController;
} // namespace xy::controllers

namespace xy::play {
class CreditFarmingController;
class FastLevellingController;
class KeptSignInController;
class LoopStarter;
class MapController;
class PacketLogController;
class PetBagController;
class PlanController;
class ProfileController;
class PushController;
class StatisticsController;
class WarehouseController;
class SignInWait;
class UnattendedPlayController;
class WildBattleController;
} // namespace xy::play

namespace xy::bind {
class CreditFarmingBinding;
class FastLevellingBinding;
class MapBinding;
class PacketLogBinding;
class PetBagBinding;
class PlanBinding;
class ProfileBinding;
class StatisticsBinding;
class WarehouseBinding;
class WildBattleBinding;
class WindowLoopStarter;
} // namespace xy::bind

namespace xy::ui {
class ClientWindow;
class MainWindow;
class WindowRegistry;
class PositionStore;
enum class WindowKind;
} // namespace xy::ui

namespace xy::app {

class SignInBrowser;

class ClientApp : public QObject, public ShellActions, public LogSink, public WatchedClient {
    Q_OBJECT
public:
    struct Options {
        WorkingFolder folder;
        ServiceSettings services;
        ui::PositionStore* positions = nullptr;
        // The sign-in helper program; empty: xingye-signin beside the running program.
        QString signInHelper;
        // Every packet both ways is written here from the start (empty: no file).
        QString packetLogFile;
        // Said in the status log once the main window shows (a working folder without its lock).
        QStringList startLines = {};
        // Nobody may be there to click or to sign in (started with --start or by the service):
        // a sign-in that a person must make ends the program with ExitSignInNeeded instead.
        bool unattended = false;
        // --exit-when-sign-in-needed: a sign-in that nobody can make here ends the program with
        // ExitSignInNeeded instead of waiting for a sign-in file.
        bool exitWhenSignInNeeded = false;
        // --unattended: with nothing kept, the client waits for a sign-in file instead of
        // opening the sign-in window (unless exitWhenSignInNeeded, which keeps the window).
        bool noSignInWindow = false;
        // --sign-in-only: the sign-in window, the kept sign-in, the end; no play.
        bool signInOnly = false;
    };

    explicit ClientApp(Options options, QObject* parent = nullptr);
    ~ClientApp() override;

    // Opens the sign-in window; its created event starts everything else.
    void Start();

    RunContext& Context() override { return m_ctx; }
    StatusLog& Log() override { return m_log; }
    WildBattleModel& WildBattle() { return m_wildBattleModel; }
    play::WildBattleController& WildBattleLoop() { return *m_wildBattle; }
    play::FastLevellingController& FastLevellingLoop() { return *m_fast; }
    const FastLevellingModel& FastLevelling() const { return m_fastLevellingModel; }
    play::CreditFarmingController& CreditFarmingLoop() { return *m_credit; }
    ui::WindowRegistry& Windows() { return *m_windows; }
    // The sign-in helper while sign-in runs (null before start-up has started it).
    SignInBrowser* Browser() const { return m_browser.get(); }
    // False when a packet log file was asked for and cannot be written.
    bool PacketLogFileOpen() const;
    bind::PacketLogBinding& PacketLogView() { return *m_packetLogView; }
    play::UnattendedPlayController& Unattended() { return *m_unattended; }
    // The window 选项 of unattended play.
    controllers::OptionsWindowController& OptionsWindow() { return *m_optionsWindow; }
    play::PlanController& Plan() { return *m_plan; }
    bind::PlanBinding& PlanView() { return *m_planView; }
    // The one way a loop starts without a click: --start wild, the control channel, the plan.
    play::LoopStarter& Starter() override;
    // From the zone login on; null before.
    play::PetBagController* PetBagView() const { return m_petBag.get(); }
    play::PushController& Push() { return *m_push; }
    // From the zone login on; null before.
    play::StatisticsController* Statistics() const { return m_statistics.get(); }
    bind::StatisticsBinding* StatisticsView() const { return m_statisticsView.get(); }
    // Whether the web sign-in has reached the signed-in page (or the kept sign-in stood in for it).
    bool SignInDone() const { return m_signInDone; }
    // Whether this run began with the kept sign-in, without the sign-in helper.
    bool SignedInWithKeptSignIn() const;
    // 退出登录: the kept sign-in and the browser's profile are deleted; this run plays on, and
    // the next start asks for the sign-in.
    void ForgetSignIn();
    // The wait for a sign-in that nobody can make here (a file in the folder, xingye-ctl sign-in).
    play::SignInWait& SignInWaiting() { return *m_signInWait; }

    // Where the run stands, as others are told it.
    using Phase = play::ClientPhase;
    Phase CurrentPhase() const override;
    // The end has been asked for from outside (a signal, a request): whatever was under way when
    // it came, the program ends as a closed main window ends it, with exit code 0.
    void MarkEnding() {
        m_ending = true;
        m_endAsked = true;
    }

    // Says why the program ends and ends it with the exit code (util/exit_codes.h): in a box that
    // waits for OK when someone can click, else in the status log; on stderr either way.
    void EndWithMessage(const QString& text, int exitCode, const QString& title = {});

    // ShellActions: its messages are about the run, so they never wait when nobody can click.
    void ShowMessage(const QString& text, const QString& title) override;
    void EndProgram(int exitCode) override;
    Reconnector* Reconnection() const override;
    void HideMainWindow() override;
    void SetMainTitle(const QString& title) override;

    // LogSink
    void ShowStatusLog(const QString& content) override;

    // ControlledClient: what the control channel asks.
    std::optional<stats::StatsSummary> SessionSummary() const override;
    std::optional<stats::StatsSummary> StatisticsFigures() const override;
    QJsonValue PlanStatus() const override;
    bool StartPlan(QString* reason) override;
    void StopPlan() override;
    bool StopCreditFarming() override;
    qint64 PushFailures() const override;
    QJsonObject AnswerSignIn(const control::Request& request) override;
    bool ShowItself() override;
    void EndAsAsked() override;

Q_SIGNALS:
    // The operator's login page has loaded in the sign-in window (each time, until sign-in).
    void loginPageLoaded();
    // The zone login has been answered with the player's details: the main window has its title.
    void loggedIn();

private:
    void OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window);

    // Start-up (start_up.cpp): the update check and the folders, then the kept sign-in or the
    // sign-in helper. Owns nothing of its own.
    void OnSignInWindowCreated();
    bool CheckForUpdate();

    // The sign-in bridge (sign_in_bridge.cpp): the helper and its browser (m_browser), whether
    // the web sign-in is done (m_signInDone, m_signingInAgain), the web zone login.
    void PrepareBrowser();
    void OnBrowserNavigated(const QString& address);
    void OnBrowserEnded();
    // The web session was lost during unattended play: the sign-in window opens again, and the
    // sign-in hands over to the reconnection instead of opening the main window.
    void SignInAgain();
    void OnMainWindowCreated();
    // gameClosed: no key, and reconnection will wait for the game instead of the program ending.
    bool WebZoneLogin(bool* gameClosed);
    // What needs the account: its statistics and the push messages' account.
    void StartAccount();
    // The game was closed at the start: waited for as during play (reconnection on).
    void WaitForGameAtStart(bool keyGiven);

    // The kept sign-in's use (kept_sign_in_use.cpp): what its answers mean for the windows and
    // the end of the program. What is kept, and when, is m_keptSignIn's (KeptSignInController).
    // Signs in with the kept cookies; true when the main window is opening without the sign-in
    // helper, or the program ends.
    bool SignInWithKeptCookies();
    // A person must sign in: unattended, the program ends with ExitSignInNeeded (true), and the
    // push message sign-in-needed says news (empty: it has been told already); otherwise false,
    // and the sign-in window opens.
    // With --exit-when-sign-in-needed it ends; otherwise the client waits for a sign-in file
    // (SignInWait), and true too.
    bool EndWhenNobodyCanSignIn(const QString& news = {});
    // Nobody can sign in in a window here: unattended, nobody to click or no sign-in window.
    bool NobodyCanSignIn() const;
    // A sign-in file was taken while the client waited: it goes on as after a sign-in.
    void OnWaitedSignIn(bool gameOpen, const QString& line);
    // Signed in (the browser, the kept or a handed-in sign-in): the main window opens.
    void OpenMainWindowSignedIn();
    // --sign-in-only: the sign-in is kept (or said why not) and the program ends.
    void EndAfterSignInOnly();
    void AddSignOutEntry(ui::MainWindow& main);

    Options m_options;
    SignInPages m_pages;
    RunContext m_ctx;
    StatusLog m_log;
    // The loops' models outlive the controllers and windows that show them.
    WildBattleModel m_wildBattleModel;
    FastLevellingModel m_fastLevellingModel;
    CreditFarmingModel m_creditFarmingModel;
    // The records' models: before the controllers that show them, so that they outlive them.
    PetBagModel m_petBagModel{m_ctx};
    WarehouseModel m_warehouseModel;
    ProfileModel m_profileModel;
    MapModel m_mapModel;
    std::unique_ptr<ui::WindowRegistry> m_windows;
    std::unique_ptr<ZoneClient> m_zone;
    std::unique_ptr<play::WarehouseController> m_warehouse;
    std::unique_ptr<bind::WarehouseBinding> m_warehouseView; // joins m_warehouse to its window
    std::unique_ptr<play::CreditFarmingController> m_credit;
    std::unique_ptr<bind::CreditFarmingBinding> m_creditView; // joins m_credit to its window
    std::unique_ptr<play::FastLevellingController> m_fast;
    std::unique_ptr<bind::FastLevellingBinding> m_fastView; // joins m_fast to its window
    std::unique_ptr<play::PetBagController> m_petBag;
    std::unique_ptr<bind::PetBagBinding> m_petBagView; // joins m_petBag to its window
    std::unique_ptr<play::ProfileController> m_profile;
    std::unique_ptr<bind::ProfileBinding> m_profileView; // joins m_profile to the windows
    std::unique_ptr<play::MapController> m_map;
    std::unique_ptr<bind::MapBinding> m_mapView; // joins m_map to its window
    std::unique_ptr<SignInBrowser> m_browser;
    std::unique_ptr<play::WildBattleController> m_wildBattle;
    std::unique_ptr<bind::WildBattleBinding> m_wildBattleView; // joins m_wildBattle to its window
    std::unique_ptr<PacketLogFile> m_packetLogFile;
    std::unique_ptr<play::PacketLogController> m_packetLog;
    std::unique_ptr<bind::PacketLogBinding> m_packetLogView;      // the window of m_packetLog
    std::unique_ptr<play::UnattendedPlayController> m_unattended; // after the loops it watches
    std::unique_ptr<controllers::OptionsWindowController> m_optionsWindow;
    std::unique_ptr<bind::WindowLoopStarter> m_starter;        // after the loops it starts
    std::unique_ptr<play::PlanController> m_plan;              // after the loops it drives
    std::unique_ptr<bind::PlanBinding> m_planView;             // its window, with it
    std::unique_ptr<play::StatisticsController> m_statistics;  // from the zone login on
    std::unique_ptr<bind::StatisticsBinding> m_statisticsView; // its window, with it
    // The kept sign-in: after the log and the context it writes to, before the end of the run.
    std::unique_ptr<play::KeptSignInController> m_keptSignIn;
    std::unique_ptr<play::SignInWait> m_signInWait; // uses m_keptSignIn
    // The push messages: told news by the loops, so it is made before them and ends after them.
    std::unique_ptr<play::PushController> m_push;
    bool m_signInDone = false;
    bool m_signingInAgain = false; // the sign-in window is open again for a lost web session
    bool m_waitingAgain = false;   // waiting for a sign-in file after a lost web session
    bool m_loggedIn = false;       // the first title comes with the zone login reply
    bool m_ending = false;
    bool m_endAsked = false;
};

} // namespace xy::app
