#pragma once

// The zone server's answer to the login packet: a notice that ends the program or asks for
// another zone, or the player's name, title and scene.

#include "game/run_context.h"
#include "session/shell_actions.h"
#include "session/status_log.h"
#include "util/text.h"

#include <functional>
#include <string_view>
#include <vector>

namespace xy {

enum class LoginOutcome {
    TooFrequent,   // 你的登录次数太过频繁
    RoomFull,      // 已满
    ServerMissing, // 服务器不存在
    Success,
};

struct ZoneLoginReply {
    LoginOutcome outcome = LoginOutcome::Success;
    bool vip = false;
    Text nickname;    // GBK, up to the first zero byte
    Text titleNumber; // decimal text
    Text mapCode;     // 4 hexadecimal digits as in the packet
    Text mapNumber;   // decimal text
};

// Reads a login reply; a field beyond the end of the text reads as empty.
ZoneLoginReply ParseZoneLoginReply(std::string_view packetText);

// "星野王国挂机助手： " + nickname + "[" + account + "]  " + title + "  " + map name + " （" + map
// number + "）", in GBK.
Text MainWindowTitle(std::string_view nickname, std::string_view accountNumber,
                     std::string_view titleNumber, std::string_view mapName,
                     std::string_view mapNumber);

// Everything the login reply writes to or asks of.
struct ZoneLoginTarget {
    RunContext& ctx;
    StatusLog& log;
    ShellActions& shell;
    const std::vector<Text>& alternateZones;
    // Connects to another zone (room full); called with a zone connection text.
    std::function<void(const Text&)> connectZone;
    // Starts the 30-second online-time requests.
    std::function<void()> startOnlineTimer;
    // Whether the notice "too frequent" is waited out (a reconnection of unattended play waits
    // before it logs in again) instead of ending the program; empty: it ends the program.
    std::function<bool()> waitOutTooFrequent = {};
};

// On the window thread, for the reply to the zone login and the packet carried in a long
// 0x00010002. Returns what the reply said.
LoginOutcome OnZoneLoginReply(const ZoneLoginTarget& target, std::string_view packetText);

} // namespace xy
