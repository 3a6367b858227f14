#pragma once

// The player profile on the windows: the dispatcher's scene, details, online-time and
// wild-monster routes go to their handlers, which show money, online time, title and the wild
// monsters; the avatar is downloaded on a worker and shown on the window thread.

#include "models/profile_model.h"
#include "session/profile_handlers.h"

#include <QObject>

namespace xy {
class WildBattleModel;
class ZoneClient;
} // namespace xy

namespace xy::ui {
class WindowRegistry;
}

namespace xy::controllers {

class ProfileController : public QObject, public ProfileView {
    Q_OBJECT
public:
    // Everything given must outlive this controller; the routes are set on the zone client at once.
    // The money and online time go through the model, which the main window shows; the scene's
    // wild monsters go to wildBattle.
    ProfileController(ui::WindowRegistry& windows, RunContext& ctx, ProfileModel& model,
                      StatusLog& log, ShellActions& shell, ZoneClient& zone, Text resourceBase,
                      WildBattleModel& wildBattle, QObject* parent = nullptr);
    // A download still running is left to finish on its own; its pictures are dropped.
    ~ProfileController() override;

    // ProfileView
    void ShowMoney(const QString& money) override;
    void ShowOnlineTime(const QString& onlineTime) override;
    void ClearWildMonsterSlots() override;
    void ShowWildMonsters(const WildMonsterList& monsters) override;
    void FetchAvatar(const std::array<Text, 9>& layerIds) override;

private:
    void OnAvatarDownloaded(const std::array<Bytes, 9>& layers);

    ui::WindowRegistry& m_windows;
    RunContext& m_ctx;
    WildBattleModel& m_wildBattle;
    ProfileModel& m_model;
    Text m_resourceBase;
    ProfileTarget m_target;
};

} // namespace xy::controllers
