#pragma once

// One run of the client, from the sign-in window to the logged-in main window: start-up and the
// update check, the web sign-in in the embedded browser of the sign-in helper, the web zone login
// and the zone connection. It owns the run's state and answers what the connection asks of the
// windows.

#include "app/service_settings.h"
#include "app/working_folder.h"
#include "demo/process_usage.h"
#include "game/run_context.h"
#include "models/pet_bag_model.h"
#include "models/profile_model.h"
#include "models/warehouse_model.h"
#include "session/shell_actions.h"
#include "session/status_log.h"
#include "web/sign_in_pages.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace xy {
class PacketLogFile;
class ZoneClient;
} // namespace xy

namespace xy::app {
class MapController;
class ProfileController;
} // namespace xy::app

namespace xy::ui {
class ClientWindow;
class WindowRegistry;
class PositionStore;
enum class WindowKind;
} // namespace xy::ui

namespace xy::app {

class CreditFarmingController;
class FastLevellingController;
class PacketLogController;
class SignInBrowser;
class UnattendedPlay;
class WarehouseController;
class PetBagController;
class StatisticsController;
class WildBattleController;

class ClientApp : public QObject, public ShellActions, public LogSink {
    Q_OBJECT
public:
    struct Options {
        WorkingFolder folder;
        ServiceSettings services;
        ui::PositionStore* positions = nullptr;
        // Pictures of the sign-in window and of the logged-in main window are saved here, after
        // which the program ends (the demo on a machine without a display).
        QString captureFolder;
        // The sign-in helper program; empty: xingye-signin beside the running program.
        QString signInHelper;
        // Every packet both ways is written here from the start (empty: no file).
        QString packetLogFile;
    };

    explicit ClientApp(Options options, QObject* parent = nullptr);
    ~ClientApp() override;

    // Opens the sign-in window; its created event starts everything else.
    void Start();

    RunContext& Context() { return m_ctx; }
    ui::WindowRegistry& Windows() { return *m_windows; }
    // The sign-in helper while sign-in runs (null before start-up has started it).
    SignInBrowser* Browser() const { return m_browser.get(); }
    // False when a packet log file was asked for and cannot be written.
    bool PacketLogFileOpen() const;
    PacketLogController& PacketLogView() { return *m_packetLogView; }

    // ShellActions
    void ShowMessage(const QString& text, const QString& title) override;
    void EndProgram(int exitCode) override;
    void HideMainWindow() override;
    void SetMainTitle(const QString& title) override;

    // LogSink
    void ShowStatusLog(const QString& content) override;

private:
    void OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window);

    // Start-up (start_up.cpp)
    void OnSignInWindowCreated();
    bool CheckForUpdate();

    // Sign-in (sign_in_bridge.cpp)
    void PrepareBrowser();
    void OnBrowserNavigated(const QString& address);
    void OnBrowserEnded();
    void OnMainWindowCreated();
    bool WebZoneLogin();

    void CaptureWindow(QWidget* window, const QString& name);
    void CaptureLoggedInWindows(std::function<void()> done);
    void FinishCapture();
    void WriteCaptureFigures();

    Options m_options;
    SignInPages m_pages;
    RunContext m_ctx;
    StatusLog m_log;
    // The records' models: before the controllers that show them, so that they outlive them.
    PetBagModel m_petBagModel{m_ctx};
    WarehouseModel m_warehouseModel;
    ProfileModel m_profileModel;
    std::unique_ptr<ui::WindowRegistry> m_windows;
    std::unique_ptr<ZoneClient> m_zone;
    std::unique_ptr<WarehouseController> m_warehouse;
    std::unique_ptr<CreditFarmingController> m_credit;
    std::unique_ptr<FastLevellingController> m_fast;
    std::unique_ptr<PetBagController> m_petBag;
    std::unique_ptr<ProfileController> m_profile;
    std::unique_ptr<MapController> m_map;
    std::unique_ptr<SignInBrowser> m_browser;
    std::unique_ptr<WildBattleController> m_wildBattle;
    std::unique_ptr<PacketLogFile> m_packetLogFile;
    std::unique_ptr<PacketLogController> m_packetLogView;
    std::unique_ptr<UnattendedPlay> m_unattended;       // after the loops it watches
    std::unique_ptr<StatisticsController> m_statistics; // from the zone login on
    bool m_signInDone = false;
    bool m_loggedIn = false; // the first title comes with the zone login reply
    QElapsedTimer m_sinceStart;
    qint64 m_loginPageLoadedMs = -1;
    qint64 m_loginPageProcessAgeMs = -1; // the same moment, from the process's own start
    // The client's processes while the sign-in window showed, for the demo's figures.
    QList<qint64> m_signInProcesses;
    ProcessUsage m_signInUsage;
};

} // namespace xy::app
