#pragma once

// What the player and the scene messages change: the profile, the scene record and the wild
// monsters of the run, then the main window's title, money, online time and avatar and the wild
// battle window's monster list.

#include "game/records.h"
#include "game/run_context.h"
#include "session/shell_actions.h"
#include "session/status_log.h"

#include <QString>

#include <array>
#include <string_view>

namespace xy {

// The windows' side of the profile; the application implements it on its windows. Every call
// is made on the window thread.
class ProfileView {
public:
    virtual ~ProfileView() = default;

    virtual void ShowMoney(const QString& money) = 0;           // 标签2
    virtual void ShowOnlineTime(const QString& onlineTime) = 0; // 标签1
    // Empties slots 0 to 3 of 组件_列表_野怪 while the "刷野" window exists.
    virtual void ClearWildMonsterSlots() = 0;
    // Shows the monsters in 组件_列表_野怪, creating the "刷野" window hidden when it does not
    // exist.
    virtual void ShowWildMonsters(const WildMonsterList& monsters) = 0;
    // Downloads the avatar's layers on a worker and shows them; must not wait for the download.
    virtual void FetchAvatar(const std::array<Text, 9>& layerIds) = 0;
};

struct ProfileTarget {
    RunContext& ctx;
    StatusLog& log;
    ShellActions& shell; // the main window's title
    ProfileView& view;
};

// The main window's title from the profile, the account and the scene.
QString MainTitleOf(const RunContext& ctx);

// Handlers of the dispatcher's routes, on the window thread.
void OnSceneChange(const ProfileTarget& target, std::string_view packetText);
void OnPlayerDetails(const ProfileTarget& target, std::string_view packetText);
void OnOnlineTime(const ProfileTarget& target, std::string_view packetText);
void OnWildMonsterList(const ProfileTarget& target, std::string_view packetText);

} // namespace xy
