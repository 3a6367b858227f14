#include "zone_login_reply.h"

#include "net/command_codes.h"
#include "net/packet_codec.h"
#include "util/exit_codes.h"
#include "util/gbk.h"

namespace xy {

namespace {

// The notices, as the upper-case hexadecimal text of their GBK bytes.
constexpr std::string_view kTooFrequent = "C4E3B5C4B5C7C2BCB4CECAFDCCABB9FDC6B5B7B1";
constexpr std::string_view kRoomFull = "D2D1C2FA";
constexpr std::string_view kServerMissing = "B7FECEF1C6F7B2BBB4E6D4DA";

// The comparison is case-sensitive, so a notice is found only in upper-case hexadecimal text.
bool Contains(std::string_view text, std::string_view pattern) {
    return text.find(pattern) != std::string_view::npos;
}

Text HexToDecimal(Text hex) {
    return ConvertRadix(hex, 16, 10);
}

} // namespace

ZoneLoginReply ParseZoneLoginReply(std::string_view packetText) {
    ZoneLoginReply reply;
    // Notices are tested before any field is cut, and the first match wins. The remaining members
    // of the reply then keep their defaults, so callers must check the outcome before using them.
    if (Contains(packetText, kTooFrequent)) {
        reply.outcome = LoginOutcome::TooFrequent;
        return reply;
    }
    if (Contains(packetText, kRoomFull)) {
        reply.outcome = LoginOutcome::RoomFull;
        return reply;
    }
    if (Contains(packetText, kServerMissing)) {
        reply.outcome = LoginOutcome::ServerMissing;
        return reply;
    }
    // A reply too short to hold the VIP digit does not make the player a VIP.
    const Text vipDigit = TextField(packetText, 244, 1);
    reply.vip = !vipDigit.empty() && vipDigit != "0";
    // 28 hexadecimal digits are 14 bytes, room for seven two-byte characters.
    reply.nickname = TextFromBytes(HexToBytes(TextField(packetText, 73, 28)));
    reply.titleNumber = HexToDecimal(TextField(packetText, 53, 4));
    // The code is kept as raw digits because the scene record stores it beside the decimal number
    // made from it: 001A gives 26.
    reply.mapCode = TextField(packetText, 57, 4);
    reply.mapNumber = HexToDecimal(reply.mapCode);
    return reply;
}

Text MainWindowTitle(std::string_view nickname, std::string_view accountNumber,
                     std::string_view titleNumber, std::string_view mapName,
                     std::string_view mapNumber) {
    return ConcatTexts(GBK("星野王国挂机助手： "), nickname, "[", accountNumber, "]  ", titleNumber,
                       "  ", mapName, GBK(" （"), mapNumber, GBK("）"));
}

namespace {

// Told before the message box, which may wait for a click nobody makes.
void TellRefused(RunContext& ctx, const QString& text) {
    if (PlayerNewsSink* news = ctx.news.load())
        news->Tell({QStringLiteral("login-refused"), {}, text});
}

} // namespace

LoginOutcome OnZoneLoginReply(const ZoneLoginTarget& target, std::string_view packetText) {
    const ZoneLoginReply reply = ParseZoneLoginReply(packetText);
    switch (reply.outcome) {
    case LoginOutcome::TooFrequent:
        if (target.waitOutTooFrequent && target.waitOutTooFrequent()) {
            target.log.AppendLog(GBK("登录次数太过频繁，稍后再登录"));
            return reply.outcome;
        }
        TellRefused(target.ctx,
                    QStringLiteral("游戏拒绝登录：操作失败(进入服务武器次数过多)，客户端已退出"));
        target.shell.HideMainWindow();
        target.shell.ShowMessage(QStringLiteral("操作失败(进入服务武器次数过多)"),
                                 kDefaultMessageTitle);
        target.shell.EndProgram(ExitLoginRefused);
        return reply.outcome;
    case LoginOutcome::RoomFull:
        target.log.AppendLog(GBK("房间已满，正在重新尝试"));
        // The list is filled by the settings; without a third zone there is nowhere to go.
        if (target.alternateZones.size() >= 3 && target.connectZone)
            target.connectZone(target.alternateZones[2]);
        return reply.outcome;
    case LoginOutcome::ServerMissing:
        TellRefused(target.ctx, QStringLiteral("游戏拒绝登录：操作失败(服务器出错)，客户端已退出"));
        target.shell.HideMainWindow();
        target.shell.ShowMessage(QStringLiteral("操作失败(服务器出错)"), kDefaultMessageTitle);
        target.shell.EndProgram(ExitLoginRefused);
        return reply.outcome;
    case LoginOutcome::Success:
        break;
    }

    RunContext& ctx = target.ctx;
    if (reply.vip) {
        ctx.automation.vip.store(1);
        target.log.AppendLog(GBK("登录成功-vip"));
    } else {
        target.log.AppendLog(GBK("登录成功"));
    }
    ctx.profile.Update([&](PlayerProfile& profile) {
        profile.nickname = reply.nickname;
        profile.titleNumber = reply.titleNumber;
    });
    const Text mapName = ctx.reference.MapName(reply.mapNumber);
    ctx.scene.Set({.mapCode = reply.mapCode, .mapNumber = reply.mapNumber, .mapName = mapName});

    const LoginValues values = ctx.session.Values();
    target.shell.SetMainTitle(QStringFromGbk(MainWindowTitle(
        reply.nickname, values.accountNumber, reply.titleNumber, mapName, reply.mapNumber)));

    ctx.sender.SendPacket(CommandHeader(Command::PlayerDetails),
                          ConcatTexts("0000001C00000004", values.sessionPrefix));
    if (target.startOnlineTimer)
        target.startOnlineTimer();
    return reply.outcome;
}

} // namespace xy
