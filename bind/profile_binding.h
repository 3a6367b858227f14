#pragma once

// The profile on the windows: the main window shows the model's money and online time and the
// avatar play's ProfileController hands on, and a scene's wild monsters make the "刷野" window
// (hidden) when the player has not opened it yet.

#include <QObject>

#include <array>

namespace xy {
class ProfileModel;
}

namespace xy::play {
class ProfileController;
}

namespace xy::ui {
class WindowRegistry;
}

namespace xy::bind {

class ProfileBinding : public QObject {
    Q_OBJECT
public:
    // All three must outlive this binding.
    ProfileBinding(play::ProfileController& profile, ProfileModel& model,
                   ui::WindowRegistry& windows, QObject* parent = nullptr);

private:
    void ShowAvatar(const std::array<QByteArray, 9>& layers);

    ui::WindowRegistry& m_windows;
};

} // namespace xy::bind
