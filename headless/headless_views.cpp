#include "headless_views.h"

#include "auto/fast_levelling.h"
#include "game/profile_packets.h"
#include "models/credit_farming_model.h"
#include "models/fast_levelling_model.h"
#include "models/profile_model.h"
#include "models/wild_battle_model.h"
#include "play/pet_bag_controller.h"
#include "session/zone_client.h"
#include "util/gbk.h"

namespace xy::headless {

bool HeadlessLoopViews::LoopOpen(plan::TaskKind kind) const {
    return m_open[static_cast<std::size_t>(kind)];
}

void HeadlessLoopViews::OpenLoop(plan::TaskKind kind) {
    m_open[static_cast<std::size_t>(kind)] = true;
    // The lists' choice exists from now on, as in an open window.
    switch (kind) {
    case plan::TaskKind::Wild:
        m_wild.SetViewOpen(true);
        break;
    case plan::TaskKind::Temple:
        m_fast.SetViewOpen(true, kFastMethodCount);
        break;
    case plan::TaskKind::Credit:
        m_credit.SetViewOpen(true);
        break;
    }
    // As the window's button: the pet bag is asked for, whose first pet's skills the wild
    // battle's list and a temple method's line-up need.
    if (kind != plan::TaskKind::Credit && m_bag != nullptr)
        m_bag->LoopWindowOpened();
}

HeadlessProfile::HeadlessProfile(RunContext& ctx, StatusLog& log, ShellActions& shell,
                                 ZoneClient& zone, ProfileModel& model, WildBattleModel& wild)
    : m_ctx(ctx), m_model(model), m_wild(wild), m_target{ctx, log, shell, *this} {
    InboundRoutes& routes = zone.Routes();
    routes.onSceneChange = [this](Text packetText) { OnSceneChange(m_target, packetText); };
    routes.onPlayerDetails = [this](Text packetText) { OnPlayerDetails(m_target, packetText); };
    routes.onOnlineTime = [this](Text packetText) { OnOnlineTime(m_target, packetText); };
    routes.onWildMonsterList = [this](Text packetText) { OnWildMonsterList(m_target, packetText); };
}

void HeadlessProfile::ShowMoney(const QString& money) {
    m_model.SetMoney(money);
}

void HeadlessProfile::ShowOnlineTime(const QString& onlineTime) {
    m_model.SetOnlineTime(onlineTime);
}

void HeadlessProfile::ClearWildMonsterSlots() {
    for (int slot = 0; slot < 4; ++slot)
        m_wild.SetMonsterSlot(slot, QString());
}

void HeadlessProfile::ShowWildMonsters(const WildMonsterList& monsters) {
    for (std::size_t k = 0; k < monsters.size(); ++k)
        m_wild.SetMonsterSlot(static_cast<int>(k),
                              QStringFromGbk(WildMonsterSlotText(monsters[k])));
}

void HeadlessProfile::FetchAvatar(const std::array<Text, 9>& /*layerIds*/) {
    m_ctx.profile.Update([](PlayerProfile& profile) { profile.avatarLayerIds = {}; });
}

} // namespace xy::headless
