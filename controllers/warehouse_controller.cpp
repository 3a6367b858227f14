#include "warehouse_controller.h"

#include "game/pet_request_packets.h"
#include "game/warehouse_packets.h"
#include "ui/controls/list_view.h"
#include "ui/controls/picture_box.h"
#include "ui/warehouse_window.h"
#include "ui/window_registry.h"
#include "util/gbk.h"
#include "util/later.h"
#include "web/pet_picture_cache.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>

namespace xy::app {

namespace {

// The hidden column 识别码 of the list view.
constexpr int kFirstIdColumn = 4;

QStringList CellsOf(const StoredPetRow& row) {
    return {QStringFromGbk(row.id),    QStringFromGbk(row.number),  QStringFromGbk(row.name),
            QStringFromGbk(row.level), QStringFromGbk(row.firstId), QStringFromGbk(row.secondId)};
}

} // namespace

WarehouseController::WarehouseController(RunContext& ctx, WarehouseModel& model,
                                         ui::WindowRegistry& windows, Options options,
                                         QObject* parent)
    : QObject(parent), m_ctx(ctx), m_model(model), m_windows(windows),
      m_options(std::move(options)) {
    connect(&m_model, &WarehouseModel::rowsReplaced, this, &WarehouseController::ShowRows);
    connect(&m_model, &WarehouseModel::rowRemoved, this, &WarehouseController::ShowRowRemoved);
    connect(&m_model, &WarehouseModel::selectionChanged, this, &WarehouseController::ShowSelection);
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
    // The replies fill the window: while there is none, nobody wants them.
    routes.warehouseRepliesWanted = [this] { return m_windows.Exists(ui::WindowKind::Warehouse); };
}

void WarehouseController::OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window) {
    if (kind != ui::WindowKind::Warehouse)
        return;
    auto* warehouse = static_cast<ui::WarehouseWindow*>(window);
    ui::ListView* list = warehouse->StoredPets();
    // A new window starts empty until the list it asks for arrives; so do the rows it shows.
    m_model.SetRows({});
    // The player's selection goes to the model, which the actions read: as the pet the
    // highlighted row shows, whatever its place.
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this, list] {
        const int row = list->SelectedRow();
        m_model.Select(row < 0 ? Text() : GbkFromQString(list->Cell(row, kFirstIdColumn)));
    });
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
    WarehouseList list = ParseWarehouseList(packetText, m_ctx.reference);

    m_ctx.automation.warehouseBusy.store(1);
    if (list.broken) {
        // The rows read before the broken entry are of no use: the list shows empty.
        m_model.SetRows({});
        RequestWarehouseList(m_ctx.sender);
        m_ctx.automation.warehouseBusy.store(0);
        return;
    }
    m_model.SetRows(std::move(list.rows));
    m_ctx.automation.warehouseBusy.store(0);

    // A pet taken along or stored shows in the bag once the warehouse has been listed.
    if (PetBagWindowExists())
        RunLater(10, this, [this] { RequestPetBag(m_ctx.sender); });
}

// The view's own changes of selection while its rows are rewritten (Qt selects the next row in
// place of a removed one) are not the player's: the view is blocked and then shows the model's.
void WarehouseController::ShowRows() {
    ui::WarehouseWindow* window = m_windows.Warehouse();
    if (window == nullptr)
        return;
    ui::ListView* view = window->StoredPets();
    const QSignalBlocker blocker(view);
    view->ClearRows();
    for (const StoredPetRow& row : m_model.Rows())
        view->AddRow(CellsOf(row));
    view->SelectRow(m_model.SelectedIndex());
}

void WarehouseController::ShowRowRemoved(int index) {
    ui::WarehouseWindow* window = m_windows.Warehouse();
    if (window == nullptr)
        return;
    ui::ListView* view = window->StoredPets();
    const QSignalBlocker blocker(view);
    view->RemoveRow(index);
    view->SelectRow(m_model.SelectedIndex());
}

void WarehouseController::ShowSelection() {
    ui::WarehouseWindow* window = m_windows.Warehouse();
    if (window == nullptr)
        return;
    ui::ListView* view = window->StoredPets();
    const int row = m_model.SelectedIndex();
    if (view->SelectedRow() == row)
        return;
    const QSignalBlocker blocker(view);
    view->SelectRow(row);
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
    // The actions come from the window's menu: without the window nothing is selected.
    if (m_windows.Warehouse() == nullptr)
        return {};
    const std::optional<StoredPetRow> row = m_model.Selected();
    if (!row)
        return {};
    return {row->number, row->firstId};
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
    // The pet leaves the list at once; by its identifier, since a new list may come during the
    // pause and show it again until the server has it in the bag.
    m_model.RemoveByFirstId(firstId);
    RunLater(10, this, [this, number, firstId] {
        SendTakeAlong(m_ctx.sender, number, firstId);
        m_model.RemoveByFirstId(firstId);
        if (PetBagWindowExists())
            RunLater(500, this, [this] { RequestPetBag(m_ctx.sender); });
    });
}

void WarehouseController::Release() {
    const auto [number, firstId] = SelectedPet();
    if (!CanAddressStoredPet(number, firstId))
        return;
    SendReleasePet(m_ctx.sender, number, firstId);
    m_model.RemoveByFirstId(firstId);
}

} // namespace xy::app
