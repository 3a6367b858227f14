#include "first_login.h"

#include "game/reference_data.h"
#include "game/run_context.h"
#include "session/status_log.h"
#include "session/zone_client.h"
#include "util/gbk.h"
#include "util/message_line.h"

namespace xy::app {

void LoadGameData(RunContext& ctx, const QString& folder, StatusLog& log) {
    const std::filesystem::path workFolder = folder.toStdString();
    bool referenceFileRejected = false;
    ctx.reference.LoadReferenceData(ReferenceText(workFolder, &referenceFileRejected));
    if (referenceFileRejected)
        log.AppendLog(GBK("工作文件夹中的 refdata.txt 不是游戏数据，已改用内置数据"));
    ctx.reference.SetExperienceTable(ExperienceTable(workFolder));
}

FirstLogin TakeFirstZoneLogin(std::optional<LoginValues> kept, const Text& webApiHost,
                              bool reconnectOn, RunContext& ctx) {
    bool answered = kept.has_value();
    LoginValues values = kept ? std::move(*kept) : FetchZoneLogin(webApiHost, 0, &answered);
    if (values.loginKey.empty()) {
        // With reconnection on, an answer without a key may be the game's closed hours: waited
        // out as during play. No answer at all is the network: the start ends, to be tried again.
        return answered && reconnectOn ? FirstLogin::GameClosed : FirstLogin::NoConnection;
    }
    ctx.session.Replace(std::move(values));
    return FirstLogin::Keyed;
}

QString NoZoneLoginText() {
    return QStringLiteral("当前时间星野还未开启或您的网络不稳定,");
}

ZoneSettings ZoneSettingsFrom(const ServiceSettings& services) {
    ZoneSettings settings;
    settings.zoneHost = services.zoneHost.toStdString();
    settings.zoneDomain = services.zoneDomain.toStdString();
    settings.zonePort = static_cast<std::uint16_t>(services.zonePort);
    for (const QString& zone : services.alternateZones)
        settings.alternateZones.push_back(zone.toStdString());
    return settings;
}

bool ConnectFirstZone(ZoneClient& zone, bool reconnectOn, const QString& zoneHost, StatusLog& log) {
    if (!reconnectOn) {
        zone.ConnectBuiltInZone(); // a server out of reach ends the program
        return true;
    }
    if (zone.TryConnectBuiltInZone())
        return true;
    log.AppendLog(GbkFromQString(OneLineMessage(
        zone.Session().ConnectFailedMessage(BuiltInZoneConnectionText(zoneHost.toStdString())))));
    return false;
}

} // namespace xy::app
