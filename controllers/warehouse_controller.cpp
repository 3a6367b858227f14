#include "warehouse_controller.h"

#include "game/pet_request_packets.h"
#include "game/warehouse_packets.h"
#include "ui/controls/list_view.h"
#include "ui/controls/picture_box.h"
#include "ui/warehouse_window.h"
#include "ui/window_registry.h"
#include "util/delay.h"
#include "util/gbk.h"
#include "web/pet_picture_cache.h"

#include <QAction>
#include <QLabel>
#include <QPointer>

namespace xy::app {

namespace {

// Columns of 超级列表框1.
constexpr int kNumberColumn = 1;
constexpr int kFirstIdColumn = 4;

} // namespace

WarehouseController::WarehouseController(RunContext& ctx, ui::WindowRegistry& windows,
                                         Options options, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_windows(windows), m_options(std::move(options)) {
    connect(&m_windows, &ui::WindowRegistry::windowCreated, this,
            &WarehouseController::OnWindowCreated);
    connect(&m_windows, &ui::WindowRegistry::toolButtonHandled, this,
            [this](ui::WindowKind kind, bool) { OnToolButton(kind); });
    if (ui::WarehouseWindow* window = m_windows.Warehouse())
        OnWindowCreated(ui::WindowKind::Warehouse, window);
}

void WarehouseController::Attach(InboundRoutes& routes) {
    routes.onWarehouseList = [this](Text packetText) { OnWarehouseList(packetText); };
    routes.onStoredPetDetails = [this](Text packetText) { OnStoredPetDetails(packetText); };
    routes.warehouseWindowExists = [this] { return m_windows.Exists(ui::WindowKind::Warehouse); };
}

void WarehouseController::OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window) {
    if (kind != ui::WindowKind::Warehouse)
        return;
    auto* warehouse = static_cast<ui::WarehouseWindow*>(window);
    ui::ListView* list = warehouse->StoredPets();
    connect(list, &ui::ListView::rowDoubleClicked, this, [this](int) { View(); });
    connect(list, &ui::ListView::rightButtonPressed, warehouse,
            [warehouse](QPoint) { warehouse->PopUpMenu(); });
    connect(warehouse->MenuItem(QStringLiteral("刷新")), &QAction::triggered, this,
            &WarehouseController::Refresh);
    connect(warehouse->MenuItem(QStringLiteral("查看")), &QAction::triggered, this,
            &WarehouseController::View);
    connect(warehouse->MenuItem(QStringLiteral("带走")), &QAction::triggered, this,
            &WarehouseController::TakeAlong);
    connect(warehouse->MenuItem(QStringLiteral("放生")), &QAction::triggered, this,
            &WarehouseController::Release);
}

// The main window's button "仓库" has opened, shown or hidden the window.
void WarehouseController::OnToolButton(ui::WindowKind kind) {
    if (kind == ui::WindowKind::Warehouse)
        RequestWarehouseList(m_ctx.sender);
}

bool WarehouseController::PetBagWindowExists() const {
    return m_windows.Exists(ui::WindowKind::PetBag);
}

void WarehouseController::OnWarehouseList(const Text& packetText) {
    ui::WarehouseWindow* window = m_windows.Warehouse();
    if (window == nullptr)
        return;
    const WarehouseList list = ParseWarehouseList(packetText, m_ctx.reference);

    ui::ListView* view = window->StoredPets();
    view->ClearRows();
    m_ctx.automation.warehouseBusy.store(1);
    if (list.broken) {
        RequestWarehouseList(m_ctx.sender);
        m_ctx.automation.warehouseBusy.store(0);
        return;
    }
    for (const StoredPetRow& row : list.rows) {
        view->AddRow({QStringFromGbk(row.id), QStringFromGbk(row.number), QStringFromGbk(row.name),
                      QStringFromGbk(row.level), QStringFromGbk(row.firstId),
                      QStringFromGbk(row.secondId)});
    }
    m_ctx.automation.warehouseBusy.store(0);

    // A pet taken along or stored shows in the bag once the warehouse has been listed.
    if (PetBagWindowExists()) {
        Delay(10);
        RequestPetBag(m_ctx.sender);
    }
}

void WarehouseController::OnStoredPetDetails(const Text& packetText) {
    QPointer<ui::WarehouseWindow> window = m_windows.Warehouse();
    if (window.isNull())
        return;
    const unsigned serial = ++m_detailsShown;
    const StoredPetDetails details = ParseStoredPetDetails(packetText, m_ctx.reference);
    // On the window thread: HttpRequest keeps the windows responsive while the picture comes.
    const Bytes picture =
        FetchPetPicture(m_options.pictureFolder, m_options.resourceBase, details.number);
    // The window may have been closed, or a later pet viewed, while the picture was on its way.
    if (window.isNull() || serial != m_detailsShown)
        return;

    window->BackPicture()->SetBackgroundColor(details.male ? QColor(0, 0, 255) : QColor(255, 0, 0));
    window->PetPicture()->SetPicture(QByteArray::fromStdString(picture));
    for (int skill = 1; skill <= 4; ++skill) {
        const auto at = static_cast<std::size_t>(skill - 1);
        window->SkillName(skill)->setText(QStringFromGbk(details.skillNames[at]));
        window->SkillPp(skill)->setText(QStringFromGbk(details.skillPp[at]));
    }
}

std::pair<Text, Text> WarehouseController::SelectedPet() const {
    const ui::WarehouseWindow* window = m_windows.Warehouse();
    if (window == nullptr)
        return {};
    const ui::ListView* view = window->StoredPets();
    const int row = view->SelectedRow();
    if (row < 0)
        return {};
    return {GbkFromQString(view->Cell(row, kNumberColumn)),
            GbkFromQString(view->Cell(row, kFirstIdColumn))};
}

void WarehouseController::RemoveRow(const Text& firstId) {
    ui::WarehouseWindow* window = m_windows.Warehouse();
    if (window == nullptr)
        return;
    ui::ListView* view = window->StoredPets();
    const QString id = QStringFromGbk(firstId);
    for (int row = 0; row < view->RowCount(); ++row) {
        if (view->Cell(row, kFirstIdColumn) == id) {
            view->RemoveRow(row);
            return;
        }
    }
}

void WarehouseController::Refresh() {
    RequestWarehouseList(m_ctx.sender);
}

void WarehouseController::View() {
    const auto [number, firstId] = SelectedPet();
    if (!CanAddressStoredPet(number, firstId))
        return;
    RequestStoredPetDetails(m_ctx.sender, number, firstId);
}

void WarehouseController::TakeAlong() {
    const auto [number, firstId] = SelectedPet();
    if (!CanAddressStoredPet(number, firstId))
        return;
    SendBeforeTakeAlong(m_ctx.sender);
    Delay(10);
    SendTakeAlong(m_ctx.sender, number, firstId);
    // By its identifier: a new list or another selection may have come during the pause.
    RemoveRow(firstId);
    if (PetBagWindowExists()) {
        Delay(500);
        RequestPetBag(m_ctx.sender);
    }
}

void WarehouseController::Release() {
    const auto [number, firstId] = SelectedPet();
    if (!CanAddressStoredPet(number, firstId))
        return;
    SendReleasePet(m_ctx.sender, number, firstId);
    RemoveRow(firstId);
}

} // namespace xy::app
