/*
 * Takes profile, online time and wild monster packets from the zone and brings their contents to
 * the models and the window. The constructor installs the route handlers, which pass each packet
 * text on with m_target; that target holds this controller, so the packet functions can call its
 * Show methods and FetchAvatar. Avatar layers are downloaded off the thread and handed on in one
 * signal.
 */
#include "profile_controller.h"

#include "game/profile_packets.h"
#include "models/wild_battle_model.h"
#include "session/zone_client.h"
#include "util/gbk.h"
#include "util/off_thread.h"
#include "web/avatar_download.h"
#include "web/http_request.h"

namespace xy::play {

ProfileController::ProfileController(RunContext& ctx, ProfileModel& model, StatusLog& log,
                                     ShellActions& shell, ZoneClient& zone, Text resourceBase,
                                     WildBattleModel& wildBattle, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_wildBattle(wildBattle), m_model(model),
      m_resourceBase(std::move(resourceBase)), m_target{ctx, log, shell, *this} {
    // The handlers capture this, so no packet may be routed once the controller is gone.
    InboundRoutes& routes = zone.Routes();
    routes.onSceneChange = [this](Text packetText) { OnSceneChange(m_target, packetText); };
    routes.onPlayerDetails = [this](Text packetText) { OnPlayerDetails(m_target, packetText); };
    routes.onOnlineTime = [this](Text packetText) { OnOnlineTime(m_target, packetText); };
    routes.onWildMonsterList = [this](Text packetText) { OnWildMonsterList(m_target, packetText); };
}

ProfileController::~ProfileController() = default;

void ProfileController::ShowMoney(const QString& money) {
    m_model.SetMoney(money);
}

void ProfileController::ShowOnlineTime(const QString& onlineTime) {
    m_model.SetOnlineTime(onlineTime);
}

void ProfileController::ClearWildMonsterSlots() {
    for (int slot = 0; slot < 4; ++slot)
        m_wildBattle.SetMonsterSlot(slot, QString());
}

void ProfileController::ShowWildMonsters(const WildMonsterList& monsters) {
    // The list is filled even before the player first opens the window, which then stays hidden.
    Q_EMIT wildMonstersToShow();
    for (std::size_t k = 0; k < monsters.size(); ++k)
        m_wildBattle.SetMonsterSlot(static_cast<int>(k),
                                    QStringFromGbk(WildMonsterSlotText(monsters[k])));
}

// The base and the ids are copied into the job, which may outlast this call and its arguments.
void ProfileController::FetchAvatar(const std::array<Text, 9>& layerIds) {
    PrepareHttp();
    // No thread, no avatar; the run goes on.
    RunOffThread(
        this, [base = m_resourceBase, layerIds] { return DownloadAvatarLayers(base, layerIds); },
        [this](const std::array<Bytes, 9>& layers) { OnAvatarDownloaded(layers); });
}

void ProfileController::OnAvatarDownloaded(const std::array<Bytes, 9>& layers) {
    std::array<QByteArray, 9> pictures;
    // Copied with its length, so zero bytes inside a picture survive; an empty layer gives an
    // empty picture at the same index.
    for (std::size_t k = 0; k < layers.size(); ++k)
        pictures[k] = QByteArray(layers[k].data(), static_cast<qsizetype>(layers[k].size()));
    Q_EMIT avatarToShow(pictures);
    // The ids are cleared once the pictures are handed on, even if some layers came back empty.
    m_ctx.profile.Update([](PlayerProfile& profile) { profile.avatarLayerIds = {}; });
}

} // namespace xy::play
