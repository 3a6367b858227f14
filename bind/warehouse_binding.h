#pragma once

// The window "仓库" over play's WarehouseController: the list view 超级列表框1 shows the model's
// rows and its selection, a pet's details show with its picture, gender colour and skills, the
// window's menu and the main window's button "仓库" go to the controller, and the controller
// wants the replies while the window exists (and the bag while the pet bag window does).

#include <QObject>

namespace xy {
class WarehouseModel;
struct StoredPetDetails;
} // namespace xy

namespace xy::play {
class WarehouseController;
}

namespace xy::ui {
class ClientWindow;
class WindowRegistry;
enum class WindowKind;
} // namespace xy::ui

namespace xy::bind {

class WarehouseBinding : public QObject {
    Q_OBJECT
public:
    // All three must outlive this binding.
    WarehouseBinding(play::WarehouseController& warehouse, WarehouseModel& model,
                     ui::WindowRegistry& windows, QObject* parent = nullptr);

private:
    void OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window);
    // The view follows the model's rows.
    void ShowRows();
    void ShowRowRemoved(int index);
    // The highlighted row is the model's selected pet, or none.
    void ShowSelection();
    void ShowPet(const StoredPetDetails& details, const QByteArray& picture);

    play::WarehouseController& m_warehouse;
    WarehouseModel& m_model;
    ui::WindowRegistry& m_windows;
};

} // namespace xy::bind
