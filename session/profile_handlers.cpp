/*
 * Applies parsed server packets to the run context and then to the windows. The scene, details and
 * monster handlers store their data in the context before the view or title shows it, while the
 * online time is shown without being stored. Texts travel in GBK and become QString just before a
 * window call. Player details also trigger an online-time request.
 */
#include "profile_handlers.h"

#include "game/online_time_packets.h"
#include "game/profile_packets.h"
#include "session/zone_login_reply.h"
#include "util/gbk.h"

namespace xy {

QString MainTitleOf(const RunContext& ctx) {
    const PlayerProfile profile = ctx.profile.Get();
    const SceneRecord scene = ctx.scene.Get();
    return QStringFromGbk(MainWindowTitle(profile.nickname, ctx.session.Values().accountNumber,
                                          profile.titleNumber, scene.mapName, scene.mapNumber));
}

void OnSceneChange(const ProfileTarget& target, std::string_view packetText) {
    const SceneChange change = ParseSceneChange(packetText);
    // A notice carries no scene to apply, so it is logged and the scene record, title and monster
    // slots stay as they were.
    if (change.isNotice) {
        target.log.AppendLog(change.notice);
        return;
    }
    RunContext& ctx = target.ctx;
    ctx.scene.Set({.mapCode = change.mapCode,
                   .mapNumber = change.mapNumber,
                   .mapName = ctx.reference.MapName(change.mapNumber)});
    // MainTitleOf reads the scene back from the context, so this must follow the Set above or the
    // title would name the old map.
    target.shell.SetMainTitle(MainTitleOf(ctx));
    // The monsters of the old scene stay in the record until the new scene's list arrives.
    target.view.ClearWildMonsterSlots();
}

void OnPlayerDetails(const ProfileTarget& target, std::string_view packetText) {
    const PlayerDetails details = ParsePlayerDetails(packetText);
    bool fetchAvatar = false;
    // The flag carries the decision out of the callback, so the window calls run after the update
    // has finished and not inside it.
    target.ctx.profile.Update([&](PlayerProfile& profile) {
        profile.money = details.money;
        // The avatar comes once a run; later details only bring the money.
        if (profile.avatarFetched == 0) {
            profile.avatarFetched = 1;
            profile.avatarLayerIds = details.avatarLayerIds;
            fetchAvatar = true;
        }
    });
    target.view.ShowMoney(QStringFromGbk(details.money));
    if (fetchAvatar)
        target.view.FetchAvatar(details.avatarLayerIds);
    RequestOnlineTime(target.ctx.sender);
}

void OnOnlineTime(const ProfileTarget& target, std::string_view packetText) {
    target.view.ShowOnlineTime(QStringFromGbk(OnlineTimeText(ParseOnlineSeconds(packetText))));
}

void OnWildMonsterList(const ProfileTarget& target, std::string_view packetText) {
    WildMonsterList monsters = ParseWildMonsterList(packetText, target.ctx.reference);
    target.ctx.wildMonsters.Set(monsters);
    target.view.ShowWildMonsters(monsters);
}

} // namespace xy
