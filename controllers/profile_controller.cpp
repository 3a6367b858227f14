/*
 * Brings the player's profile from the zone connection to the windows. Each route set on the zone
 * client passes its packet to a handler along with m_target, which holds this controller as the
 * view the handler can call back. Money and online time take a detour through the model, whose
 * change signals set the main window's labels, while wild monsters are written straight into their
 * window. The avatar is downloaded on a detached thread that shares only AvatarDelivery with the
 * controller and posts its pictures back to the controller's own thread.
 */
#include "profile_controller.h"

#include "game/profile_packets.h"
#include "session/zone_client.h"
#include "ui/avatar_slide.h"
#include "ui/controls/item_list.h"
#include "ui/main_window.h"
#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"
#include "util/gbk.h"
#include "web/avatar_download.h"
#include "web/http_request.h"

#include <QLabel>

#include <mutex>
#include <system_error>
#include <thread>

namespace xy::app {

// Shared with the download worker, which outlives the wiring when the program ends mid-download:
// the worker hands its pictures over only while the wiring still exists.
struct ProfileController::AvatarDelivery {
    // Guards receiver, which the worker reads and the destructor clears.
    std::mutex mutex;
    // Null once the controller is gone; a worker that finds it null drops its pictures.
    ProfileController* receiver = nullptr;
};

ProfileController::ProfileController(ui::WindowRegistry& windows, RunContext& ctx,
                                     ProfileModel& model, StatusLog& log, ShellActions& shell,
                                     ZoneClient& zone, Text resourceBase, QObject* parent)
    : QObject(parent), m_windows(windows), m_ctx(ctx), m_model(model),
      m_resourceBase(std::move(resourceBase)), m_target{ctx, log, shell, *this},
      m_delivery(std::make_shared<AvatarDelivery>()) {
    m_delivery->receiver = this;
    InboundRoutes& routes = zone.Routes();
    routes.onSceneChange = [this](Text packetText) { OnSceneChange(m_target, packetText); };
    routes.onPlayerDetails = [this](Text packetText) { OnPlayerDetails(m_target, packetText); };
    routes.onOnlineTime = [this](Text packetText) { OnOnlineTime(m_target, packetText); };
    routes.onWildMonsterList = [this](Text packetText) { OnWildMonsterList(m_target, packetText); };

    // The main window is looked up at each change, because it may not exist when the signal comes;
    // the label is then left alone.
    connect(&m_model, &ProfileModel::moneyChanged, this, [this](const QString& money) {
        if (ui::MainWindow* main = m_windows.Main())
            main->MoneyLabel()->setText(money);
    });
    connect(&m_model, &ProfileModel::onlineTimeChanged, this, [this](const QString& onlineTime) {
        if (ui::MainWindow* main = m_windows.Main())
            main->OnlineTimeLabel()->setText(onlineTime);
    });
}

// Taking the lock waits for a worker that is just posting its call. Any later worker finds null,
// and QObject's destructor, which runs after this body, removes a call already posted.
ProfileController::~ProfileController() {
    std::lock_guard lock(m_delivery->mutex);
    m_delivery->receiver = nullptr;
}

// Only the model is set here; the label follows through moneyChanged.
void ProfileController::ShowMoney(const QString& money) {
    m_model.SetMoney(money);
}

void ProfileController::ShowOnlineTime(const QString& onlineTime) {
    m_model.SetOnlineTime(onlineTime);
}

// Never opens the window, unlike ShowWildMonsters: without one there is nothing to clear.
void ProfileController::ClearWildMonsterSlots() {
    ui::WildBattleWindow* window = m_windows.WildBattle();
    if (window == nullptr)
        return;
    for (int slot = 0; slot < 4; ++slot)
        window->MonsterList()->SetSlotText(slot, QString());
}

void ProfileController::ShowWildMonsters(const WildMonsterList& monsters) {
    // The list is filled even before the player first opens the window, which then stays hidden.
    if (!m_windows.Exists(ui::WindowKind::WildBattle))
        m_windows.Open(ui::WindowKind::WildBattle, false);
    ui::WildBattleWindow* window = m_windows.WildBattle();
    if (window == nullptr)
        return;
    // Monster k goes to slot k, and slots past the end of the list keep their text. Two monsters
    // shown after four leave slots 2 and 3 as they were unless ClearWildMonsterSlots ran first.
    for (std::size_t k = 0; k < monsters.size(); ++k)
        window->MonsterList()->SetSlotText(static_cast<int>(k),
                                           QStringFromGbk(WildMonsterSlotText(monsters[k])));
}

void ProfileController::FetchAvatar(const std::array<Text, 9>& layerIds) {
    PrepareHttp();
    try {
        // The thread captures copies and never this, since it may outlive the controller. The
        // shared pointer keeps the mutex alive for as long as the worker needs it.
        std::thread([delivery = m_delivery, base = m_resourceBase, layerIds] {
            // Downloaded before the lock is taken, so the destructor never waits for the network.
            const std::array<Bytes, 9> layers = DownloadAvatarLayers(base, layerIds);
            std::lock_guard lock(delivery->mutex);
            if (delivery->receiver == nullptr)
                return;
            // Queued under the lock: the wiring cannot go away before the call is posted, and a
            // call still pending when it does is dropped with it.
            QMetaObject::invokeMethod(
                delivery->receiver,
                [receiver = delivery->receiver, layers] { receiver->OnAvatarDownloaded(layers); },
                Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        // No thread, no avatar; the run goes on.
    }
}

void ProfileController::OnAvatarDownloaded(const std::array<Bytes, 9>& layers) {
    if (ui::MainWindow* main = m_windows.Main()) {
        std::array<QByteArray, 9> pictures;
        // The QByteArray constructor copies the bytes, so the pictures do not depend on layers.
        for (std::size_t k = 0; k < layers.size(); ++k)
            pictures[k] = QByteArray(layers[k].data(), static_cast<qsizetype>(layers[k].size()));
        ui::ShowAvatar(main->Avatar(), pictures);
    }
    // Done without a main window too: the layer ids are cleared once the download has come back,
    // whether or not it could be shown.
    m_ctx.profile.Update([](PlayerProfile& profile) { profile.avatarLayerIds = {}; });
}

} // namespace xy::app
