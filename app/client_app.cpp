#include "client_app.h"

#include "app/sign_in_browser.h"
#include "controllers/credit_farming_controller.h"
#include "controllers/fast_levelling_controller.h"
#include "controllers/map_controller.h"
#include "controllers/packet_log_controller.h"
#include "controllers/pet_bag_controller.h"
#include "controllers/profile_controller.h"
#include "controllers/statistics_controller.h"
#include "controllers/unattended_play.h"
#include "controllers/warehouse_controller.h"
#include "controllers/wild_battle_controller.h"
#include "demo/automation_capture.h"
#include "demo/capture_wait.h"
#include "demo/pet_bag_capture.h"
#include "demo/reconnect_capture.h"
#include "demo/statistics_capture.h"
#include "demo/warehouse_capture.h"
#include "demo/wild_battle_capture.h"
#include "net/packet_log_file.h"
#include "session/zone_client.h"
#include "ui/controls/cartoon_box.h"
#include "ui/controls/item_list.h"
#include "ui/end_program.h"
#include "ui/map_window.h"
#include "ui/message_box.h"
#include "ui/packet_log_window.h"
#include "ui/window_registry.h"
#include "util/gbk.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace xy::app {

ClientApp::ClientApp(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)),
      m_pages(MakeSignInPages(m_options.services.loginHost, m_options.services.gameSite)) {
    m_sinceStart.start();
    if (!m_options.packetLogFile.isEmpty()) {
        m_packetLogFile = std::make_unique<PacketLogFile>(m_options.packetLogFile);
        if (m_packetLogFile->IsOpen())
            m_ctx.packetLog.SetSink(m_packetLogFile.get());
    }
    m_packetLogView = std::make_unique<PacketLogController>(m_ctx.packetLog);
    m_log.SetSink(this);
    m_windows = std::make_unique<ui::WindowRegistry>(
        ui::WindowRegistry::Options{m_options.services.caption, m_options.positions, false});
    m_windows->SetIdentityProvider([this] {
        return ui::PlayerIdentity{QStringFromGbk(m_ctx.profile.Get().nickname),
                                  QStringFromGbk(m_ctx.session.Values().accountNumber)};
    });
    connect(m_windows.get(), &ui::WindowRegistry::windowCreated, this, &ClientApp::OnWindowCreated);
    m_credit = std::make_unique<CreditFarmingController>(
        m_ctx, m_log, *m_windows, *this,
        CreditFarm::Settings{m_options.services.gameSite.toStdString(),
                             m_options.services.webApiHost.toStdString()});
    m_fast =
        std::make_unique<FastLevellingController>(m_ctx, m_fastLevellingModel, *m_windows, m_log);
    m_map = std::make_unique<MapController>(*m_windows, m_ctx, m_log);
    m_wildBattle =
        std::make_unique<WildBattleController>(m_ctx, m_wildBattleModel, *m_windows, m_log);
    m_unattended =
        std::make_unique<UnattendedPlay>(m_options.folder.root, m_ctx, m_log, *m_windows);
    m_unattended->AddLoop(m_wildBattle->Runner());
    m_unattended->AddLoop(m_fast->Runner());
    m_unattended->AddOtherLoop([this] { return m_credit->StopFarming(); });
}

ClientApp::~ClientApp() {
    // It watches the loops and reconnects through the zone client.
    m_unattended.reset();
    // The loops send and log through the context and the log: they stop first.
    m_credit.reset();
    m_fast.reset();
    m_wildBattle.reset();
    // Written to the end once nothing reports any more.
    m_statistics.reset();
    // The zone client talks to the main window's socket: it goes first.
    m_warehouse.reset();
    m_petBag.reset();
    m_zone.reset();
    m_profile.reset();
    m_map.reset();
    m_browser.reset();
    m_log.SetSink(nullptr);
    m_windows.reset();
    m_packetLogView.reset();
    // Nothing sends any more: the file gets what is queued and is closed.
    m_ctx.packetLog.SetSink(nullptr);
    m_packetLogFile.reset();
}

bool ClientApp::PacketLogFileOpen() const {
    return m_options.packetLogFile.isEmpty() || (m_packetLogFile && m_packetLogFile->IsOpen());
}

void ClientApp::Start() {
    m_windows->OpenSignInWindow();
}

void ClientApp::OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* /*window*/) {
    if (kind == ui::WindowKind::SignIn)
        OnSignInWindowCreated();
    else if (kind == ui::WindowKind::Main)
        OnMainWindowCreated();
}

void ClientApp::ShowMessage(const QString& text, const QString& title) {
    ui::ShowMessage(text, title);
}

void ClientApp::EndProgram(int exitCode) {
    if (m_unattended)
        m_unattended->ProgramEnding();
    ui::EndProgram(exitCode);
}

void ClientApp::HideMainWindow() {
    if (auto* main = m_windows->Main())
        main->hide();
}

void ClientApp::SetMainTitle(const QString& title) {
    if (auto* main = m_windows->Main())
        main->setWindowTitle(title);
    if (m_loggedIn)
        return;
    m_loggedIn = true;
    if (!m_options.captureFolder.isEmpty())
        QTimer::singleShot(1000, this, [this] { FinishCapture(); });
}

// The figures are taken once the sign-in helper has ended, as a player's idle client would be;
// then the windows are pictured.
void ClientApp::FinishCapture() {
    WhenReady(
        this, [this] { return !m_browser || !m_browser->IsRunning(); },
        [this] {
            WriteCaptureFigures();
            CaptureLoggedInWindows([this] {
                auto save = [this](QWidget* window, const QString& name) {
                    CaptureWindow(window, name);
                };
                CaptureWarehouse(*m_windows, save, [this, save] {
                    CapturePetBag(*m_windows, save, [this, save] {
                        CaptureAutomation(*m_windows, save, [this, save] {
                            // The packet log window shows the battles' packets as they go.
                            m_packetLogView->Open();
                            CaptureWildBattle(
                                *m_windows, m_ctx, m_wildBattleModel, save,
                                [this, save] {
                                    CaptureReconnection(*m_windows, m_ctx, m_wildBattleModel,
                                                        m_unattended->Options().reconnect.enabled,
                                                        save, [this, save] {
                                                            CaptureStatistics(
                                                                m_statistics.get(), save,
                                                                [this] { EndProgram(0); });
                                                        });
                                },
                                [this, save] {
                                    m_packetLogView->Refresh();
                                    if (auto* window = m_packetLogView->Window())
                                        save(window, QStringLiteral("packet-log-window"));
                                });
                        });
                    });
                });
            });
        });
}

// The main window once money, online time and the avatar have arrived, then the map window with
// the maps of 竞技场, hidden again afterwards.
void ClientApp::CaptureLoggedInWindows(std::function<void()> done) {
    auto* main = m_windows->Main();
    if (main == nullptr) {
        done();
        return;
    }
    const auto profileShown = [this] {
        auto* shown = m_windows->Main();
        return shown == nullptr ||
               (shown->Avatar()->LayerCount() > 0 && shown->Avatar()->pos().x() == 496 &&
                shown->OnlineTimeLabel()->text().contains(u'分'));
    };
    WhenReady(this, profileShown, [this, done] {
        auto* main = m_windows->Main();
        if (main == nullptr) {
            done();
            return;
        }
        CaptureWindow(main, QStringLiteral("main-window-logged-in"));
        main->MapButton()->click();
        ui::MapWindow* map = m_windows->Map();
        if (map == nullptr) {
            done();
            return;
        }
        map->WorldListLeft()->SetCurrentSlot(0);
        Q_EMIT map->WorldListLeft()->slotClicked(0);
        QTimer::singleShot(500, this, [this, done] {
            if (auto* shown = m_windows->Map())
                CaptureWindow(shown, QStringLiteral("map-window-arena"));
            if (auto* main = m_windows->Main())
                main->MapButton()->click();
            done();
        });
    });
}

void ClientApp::ShowStatusLog(const QString& content) {
    auto* main = m_windows->Main();
    if (main == nullptr)
        return;
    QPlainTextEdit* box = main->StatusLog();
    box->setPlainText(content);
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
}

// The figures of a demo run: how long the login page took to arrive, and what all of the
// client's processes hold while the sign-in window shows and once it is logged in and idle (the
// sign-in helper gone). Browser processes left behind by the helper would still be counted.
void ClientApp::WriteCaptureFigures() {
    const ProcessUsage loggedIn =
        UsageOf(ProcessTree(QCoreApplication::applicationPid()) + m_signInProcesses);
    auto describe = [](const ProcessUsage& usage) {
        return QStringLiteral("%1 MiB in %2 process(es), %3 threads")
            .arg(static_cast<double>(usage.residentKiB) / 1024.0, 0, 'f', 1)
            .arg(usage.processes)
            .arg(usage.threads);
    };
    QFile figures(QDir(m_options.captureFolder).filePath(QStringLiteral("figures.txt")));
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
    figures.write(
        QStringLiteral("statistics recorder running: %1, Qt Charts loaded while idle: %2, "
                       "resident in Qt SQL, its SQLite driver and SQLite: %3 KiB\n")
            .arg(m_statistics && m_statistics->Recorder().Enabled() ? u"yes"_s : u"no"_s,
                 LibraryMapped(QStringLiteral("libQt6Charts")) ? u"yes"_s : u"no"_s)
            .arg(ResidentKiBOfLibraries({u"libQt6Sql"_s, u"libqsqlite"_s, u"libsqlite3"_s}))
            .toUtf8());
}

void ClientApp::CaptureWindow(QWidget* window, const QString& name) {
    QDir().mkpath(m_options.captureFolder);
    window->grab().save(QDir(m_options.captureFolder).filePath(name + QStringLiteral(".png")));
}

} // namespace xy::app
