#pragma once

// The player profile: the dispatcher's scene, details, online-time and wild-monster routes go to
// their handlers, which put money and online time into the model and the wild monsters into the
// wild battle's; the avatar is downloaded on a worker and handed on on the window thread.

#include "models/profile_model.h"
#include "session/profile_handlers.h"

#include <QByteArray>
#include <QObject>

#include <array>

namespace xy {
class WildBattleModel;
class ZoneClient;
} // namespace xy

namespace xy::play {

class ProfileController : public QObject, public ProfileView {
    Q_OBJECT
public:
    // Everything given must outlive this controller; the routes are set on the zone client at once.
    // The money and online time go through the model, which the main window shows; the scene's
    // wild monsters go to wildBattle.
    ProfileController(RunContext& ctx, ProfileModel& model, StatusLog& log, ShellActions& shell,
                      ZoneClient& zone, Text resourceBase, WildBattleModel& wildBattle,
                      QObject* parent = nullptr);
    // A download still running is left to finish on its own; its pictures are dropped.
    ~ProfileController() override;

    // ProfileView
    void ShowMoney(const QString& money) override;
    void ShowOnlineTime(const QString& onlineTime) override;
    void ClearWildMonsterSlots() override;
    void ShowWildMonsters(const WildMonsterList& monsters) override;
    void FetchAvatar(const std::array<Text, 9>& layerIds) override;

Q_SIGNALS:
    // A scene's wild monsters are about to fill the wild battle's model (its window is made
    // then, hidden, if the player has not opened it yet).
    void wildMonstersToShow();
    // The avatar's nine layers (PNG bytes, bottom first), to be shown.
    void avatarToShow(const std::array<QByteArray, 9>& layers);

private:
    void OnAvatarDownloaded(const std::array<Bytes, 9>& layers);

    RunContext& m_ctx;
    WildBattleModel& m_wildBattle;
    ProfileModel& m_model;
    Text m_resourceBase;
    ProfileTarget m_target;
};

} // namespace xy::play
