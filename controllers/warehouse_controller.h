#pragma once

// The pet warehouse behind the window "仓库": the main window's button asks for the stored pets,
// the list reply fills the warehouse model, which the list view 超级列表框1 shows, a double click
// or "查看" asks for one pet's details, which show with its picture, gender colour and skills, and
// "带走" and "放生" take a pet along into the bag or release it.
//
//   WarehouseController warehouse(ctx, model, windows, {folder.pictures, services.resourceBase});
//   warehouse.Attach(zone.Routes());

#include "game/run_context.h"
#include "models/warehouse_model.h"
#include "session/packet_dispatcher.h"
#include "util/text.h"

#include <QObject>
#include <QString>

namespace xy::ui {
class ClientWindow;
class WindowRegistry;
class WarehouseWindow;
enum class WindowKind;
} // namespace xy::ui

namespace xy::controllers {

class WarehouseController : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString pictureFolder; // the picture cache cktp
        Text resourceBase;     // the resource server's base address
    };

    // Everything given must outlive this controller; all of it runs on the window thread.
    WarehouseController(RunContext& ctx, WarehouseModel& model, ui::WindowRegistry& windows,
                        Options options, QObject* parent = nullptr);

    // The dispatcher's routes of the list and the details, and whether they are wanted.
    void Attach(InboundRoutes& routes);

    // Handlers of the 0x000B0067 and 0x000B0012 replies.
    void OnWarehouseList(const Text& packetText);
    void OnStoredPetDetails(const Text& packetText);

    // The menu 菜单 ("刷新", "查看", "带走", "放生"); the list view's double click is "查看".
    void Refresh();
    void View();
    void TakeAlong();
    void Release();

private:
    void OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window);
    void OnToolButton(ui::WindowKind kind);
    bool PetBagWindowExists() const;
    // The number (编号) and first identifier (识别码) of the selected row; empty without one.
    std::pair<Text, Text> SelectedPet() const;
    // The view follows the model's rows.
    void ShowRows();
    void ShowRowRemoved(int index);
    // The highlighted row is the model's selected pet, or none.
    void ShowSelection();

    RunContext& m_ctx;
    WarehouseModel& m_model;
    ui::WindowRegistry& m_windows;
    Options m_options;
    // Counts the details replies, so that one that waited for its picture does not overwrite a
    // pet viewed after it.
    unsigned m_detailsShown = 0;
};

} // namespace xy::controllers
