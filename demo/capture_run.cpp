#include "capture_run.h"

#include "app/client_app.h"
#include "app/sign_in_browser.h"
#include "bind/packet_log_binding.h"
#include "demo/automation_capture.h"
#include "demo/capture_wait.h"
#include "demo/options_capture.h"
#include "demo/pet_bag_capture.h"
#include "demo/plan_capture.h"
#include "demo/reconnect_capture.h"
#include "demo/statistics_capture.h"
#include "demo/warehouse_capture.h"
#include "demo/wild_battle_capture.h"
#include "play/statistics_controller.h"
#include "play/unattended_play_controller.h"
#include "ui/controls/cartoon_box.h"
#include "ui/controls/item_list.h"
#include "ui/map_window.h"
#include "ui/packet_log_window.h"
#include "ui/window_registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace xy::app {

CaptureRun::CaptureRun(ClientApp& client, QString folder, QObject* parent)
    : QObject(parent), m_client(client), m_folder(std::move(folder)) {
    m_sinceStart.start();
    connect(&client, &ClientApp::loginPageLoaded, this, &CaptureRun::OnLoginPageLoaded);
    // A moment for the first money, online time and avatar to come.
    connect(&client, &ClientApp::loggedIn, this,
            [this] { QTimer::singleShot(1000, this, &CaptureRun::Finish); });
}

void CaptureRun::OnLoginPageLoaded() {
    if (m_loginPageLoadedMs >= 0)
        return;
    m_loginPageLoadedMs = m_sinceStart.elapsed();
    m_loginPageProcessAgeMs = ProcessAgeMs();
    // The page is painted a moment after it has loaded.
    QTimer::singleShot(800, this, [this] {
        m_signInProcesses = ProcessTree(QCoreApplication::applicationPid());
        m_signInUsage = UsageOf(m_signInProcesses);
        QDir().mkpath(m_folder);
        if (m_client.Browser() != nullptr && !m_client.SignInDone())
            m_client.Browser()->Capture(QDir(m_folder).filePath(u"sign-in-window.png"_s));
    });
}

// The figures are taken once the sign-in helper has ended, as a player's idle client would be;
// then the windows are pictured.
void CaptureRun::Finish() {
    WhenReady(
        this, [this] { return m_client.Browser() == nullptr || !m_client.Browser()->IsRunning(); },
        [this] {
            WriteFigures();
            CaptureLoggedInWindows([this] {
                ui::WindowRegistry& windows = m_client.Windows();
                RunContext& ctx = m_client.Context();
                auto save = [this](QWidget* window, const QString& name) { Save(window, name); };
                CaptureWarehouse(windows, save, [this, &windows, &ctx, save] {
                    CapturePetBag(windows, save, [this, &windows, &ctx, save] {
                        CaptureAutomation(windows, save, [this, &windows, &ctx, save] {
                            // The packet log window shows the battles' packets as they go.
                            m_client.PacketLogView().Open();
                            CaptureWildBattle(
                                windows, ctx, m_client.WildBattle(), save,
                                [this, &windows, &ctx, save] {
                                    CaptureReconnection(
                                        windows, ctx, m_client.WildBattle(),
                                        m_client.Unattended().Options().reconnect.enabled, save,
                                        [this, save] {
                                            CaptureStatistics(
                                                m_client.StatisticsView(), save, [this, save] {
                                                    CaptureOptions(
                                                        m_client.OptionsWindow(), save,
                                                        [this, save] {
                                                            CapturePlan(
                                                                m_client.Plan(),
                                                                m_client.PlanView(),
                                                                m_client.Context(),
                                                                m_client.WildBattle(), save,
                                                                [this] { m_client.EndProgram(0); });
                                                        });
                                                });
                                        });
                                },
                                [this, save] {
                                    m_client.PacketLogView().Refresh();
                                    if (auto* window = m_client.PacketLogView().Window())
                                        save(window, u"packet-log-window"_s);
                                });
                        });
                    });
                });
            });
        });
}

// The main window once money, online time and the avatar have arrived, then the map window with
// the maps of 竞技场, hidden again afterwards.
void CaptureRun::CaptureLoggedInWindows(std::function<void()> done) {
    ui::WindowRegistry* windows = &m_client.Windows();
    if (windows->Main() == nullptr) {
        done();
        return;
    }
    const auto profileShown = [windows] {
        auto* shown = windows->Main();
        return shown == nullptr ||
               (shown->Avatar()->LayerCount() > 0 && shown->Avatar()->pos().x() == 496 &&
                shown->OnlineTimeLabel()->text().contains(u'分'));
    };
    WhenReady(this, profileShown, [this, windows, done] {
        auto* main = windows->Main();
        if (main == nullptr) {
            done();
            return;
        }
        Save(main, u"main-window-logged-in"_s);
        main->MapButton()->click();
        ui::MapWindow* map = windows->Map();
        if (map == nullptr) {
            done();
            return;
        }
        map->WorldListLeft()->SetCurrentSlot(0);
        Q_EMIT map->WorldListLeft()->slotClicked(0);
        QTimer::singleShot(500, this, [this, windows, done] {
            if (auto* shown = windows->Map())
                Save(shown, u"map-window-arena"_s);
            if (auto* main = windows->Main())
                main->MapButton()->click();
            done();
        });
    });
}

// The figures of a demo run: how long the login page took to arrive, and what all of the
// client's processes hold while the sign-in window shows and once it is logged in and idle (the
// sign-in helper gone). Browser processes left behind by the helper would still be counted.
void CaptureRun::WriteFigures() {
    const ProcessUsage loggedIn =
        UsageOf(ProcessTree(QCoreApplication::applicationPid()) + m_signInProcesses);
    auto describe = [](const ProcessUsage& usage) {
        return QStringLiteral("%1 MiB in %2 process(es), %3 threads")
            .arg(static_cast<double>(usage.residentKiB) / 1024.0, 0, 'f', 1)
            .arg(usage.processes)
            .arg(usage.threads);
    };
    QFile figures(QDir(m_folder).filePath(u"figures.txt"_s));
    if (!figures.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    figures.write(QStringLiteral("login page loaded after start: %1 ms (after the process "
                                 "started: %4 ms)\n"
                                 "resident memory while signing in: %2\n"
                                 "resident memory when logged in and idle: %3\n")
                      .arg(m_loginPageLoadedMs)
                      .arg(describe(m_signInUsage), describe(loggedIn))
                      .arg(m_loginPageProcessAgeMs)
                      .toUtf8());
    // The idle figure above is taken with the statistics recorder running and its window never
    // opened: its plots' library (Qt Charts) is not loaded.
    play::StatisticsController* statistics = m_client.Statistics();
    figures.write(
        QStringLiteral("statistics recorder running: %1, Qt Charts loaded while idle: %2, "
                       "resident in Qt SQL, its SQLite driver and SQLite: %3 KiB\n")
            .arg(statistics && statistics->Recorder().Enabled() ? u"yes"_s : u"no"_s,
                 LibraryMapped(u"libQt6Charts"_s) ? u"yes"_s : u"no"_s)
            .arg(ResidentKiBOfLibraries({u"libQt6Sql"_s, u"libqsqlite"_s, u"libsqlite3"_s}))
            .toUtf8());
}

void CaptureRun::Save(QWidget* window, const QString& name) {
    QDir().mkpath(m_folder);
    window->grab().save(QDir(m_folder).filePath(name + u".png"_s));
}

} // namespace xy::app
