#include "profile_binding.h"

#include "models/profile_model.h"
#include "play/profile_controller.h"
#include "ui/main_window.h"
#include "ui/window_registry.h"

namespace xy::bind {

ProfileBinding::ProfileBinding(play::ProfileController& profile, ProfileModel& model,
                               ui::WindowRegistry& windows, QObject* parent)
    : QObject(parent), m_windows(windows) {
    connect(&model, &ProfileModel::moneyChanged, this, [this](const QString& money) {
        if (ui::MainWindow* main = m_windows.Main())
            main->ShowMoney(money);
    });
    connect(&model, &ProfileModel::onlineTimeChanged, this, [this](const QString& onlineTime) {
        if (ui::MainWindow* main = m_windows.Main())
            main->ShowOnlineTime(onlineTime);
    });
    connect(&profile, &play::ProfileController::wildMonstersToShow, this, [this] {
        if (!m_windows.Exists(ui::WindowKind::WildBattle))
            m_windows.Open(ui::WindowKind::WildBattle, false);
    });
    connect(&profile, &play::ProfileController::avatarToShow, this, &ProfileBinding::ShowAvatar);
}

void ProfileBinding::ShowAvatar(const std::array<QByteArray, 9>& layers) {
    if (ui::MainWindow* main = m_windows.Main())
        main->ShowAvatar(layers);
}

} // namespace xy::bind
