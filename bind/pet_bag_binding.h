#pragma once

// The pet bag window as a view of play's PetBagController: the bag, its pictures, a pet's
// details and its skill candidates shown as the controller says, the window's clicks handed to
// it, and the main window's buttons 宠物背包, 刷野 and 急速刷级 told to it. The controller wants
// the bag while the window exists (opened hidden too) and pet 1's skills while the "刷野" window
// does.

#include <QObject>

namespace xy {
class PetBagModel;
}

namespace xy::play {
class PetBagController;
}

namespace xy::ui {
class ClientWindow;
class PetBagWindow;
class WindowRegistry;
enum class WindowKind;
} // namespace xy::ui

namespace xy::bind {

class PetBagBinding : public QObject {
    Q_OBJECT
public:
    // All three must outlive this binding.
    PetBagBinding(play::PetBagController& bag, PetBagModel& model, ui::WindowRegistry& windows,
                  QObject* parent = nullptr);

private:
    void OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window);
    void OnToolButton(ui::WindowKind kind, bool opened);
    void ConnectWindow(ui::PetBagWindow* window);
    void ShowBag();
    void ShowPictures(const std::vector<QByteArray>& pictures, bool bagEmpty);
    void ShowDetails(int slot);
    void ShowCandidates();
    void ShowMessage(const QString& text);
    ui::PetBagWindow* Window() const;

    play::PetBagController& m_bag;
    PetBagModel& m_model;
    ui::WindowRegistry& m_windows;
};

} // namespace xy::bind
