#include "warehouse_binding.h"

#include "play/warehouse_controller.h"
#include "ui/warehouse_window.h"
#include "ui/window_registry.h"
#include "util/gbk.h"

#include <QPointer>

namespace xy::bind {

namespace {

QStringList CellsOf(const StoredPetRow& row) {
    return {QStringFromGbk(row.id),    QStringFromGbk(row.number),  QStringFromGbk(row.name),
            QStringFromGbk(row.level), QStringFromGbk(row.firstId), QStringFromGbk(row.secondId)};
}

} // namespace

WarehouseBinding::WarehouseBinding(play::WarehouseController& warehouse, WarehouseModel& model,
                                   ui::WindowRegistry& windows, QObject* parent)
    : QObject(parent), m_warehouse(warehouse), m_model(model), m_windows(windows) {
    // The registry may go before the controller: asked through a guard.
    const QPointer<ui::WindowRegistry> registry(&windows);
    m_warehouse.WatchWarehouse(
        [registry] { return registry && registry->Exists(ui::WindowKind::Warehouse); });
    m_warehouse.WatchBag(
        [registry] { return registry && registry->Exists(ui::WindowKind::PetBag); });
    connect(&m_model, &WarehouseModel::rowsReplaced, this, &WarehouseBinding::ShowRows);
    connect(&m_model, &WarehouseModel::rowRemoved, this, &WarehouseBinding::ShowRowRemoved);
    connect(&m_model, &WarehouseModel::selectionChanged, this, &WarehouseBinding::ShowSelection);
    connect(&m_warehouse, &play::WarehouseController::petDetailsToShow, this,
            &WarehouseBinding::ShowPet);
    connect(&m_windows, &ui::WindowRegistry::windowCreated, this,
            &WarehouseBinding::OnWindowCreated);
    // The main window's button "仓库" has opened, shown or hidden the window.
    connect(&m_windows, &ui::WindowRegistry::toolButtonHandled, this,
            [this](ui::WindowKind kind, bool) {
                if (kind == ui::WindowKind::Warehouse)
                    m_warehouse.Refresh();
            });
    if (ui::WarehouseWindow* window = m_windows.Warehouse())
        OnWindowCreated(ui::WindowKind::Warehouse, window);
}

void WarehouseBinding::OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window) {
    if (kind != ui::WindowKind::Warehouse)
        return;
    auto* warehouse = static_cast<ui::WarehouseWindow*>(window);
    m_warehouse.ViewOpened();
    connect(warehouse, &ui::WarehouseWindow::petHighlighted, &m_warehouse,
            &play::WarehouseController::SelectPet);
    connect(warehouse, &ui::WarehouseWindow::viewRequested, &m_warehouse,
            &play::WarehouseController::View);
    connect(warehouse, &ui::WarehouseWindow::refreshRequested, &m_warehouse,
            &play::WarehouseController::Refresh);
    connect(warehouse, &ui::WarehouseWindow::takeAlongRequested, &m_warehouse,
            &play::WarehouseController::TakeAlong);
    connect(warehouse, &ui::WarehouseWindow::releaseRequested, &m_warehouse,
            &play::WarehouseController::Release);
}

void WarehouseBinding::ShowRows() {
    ui::WarehouseWindow* window = m_windows.Warehouse();
    if (window == nullptr)
        return;
    std::vector<QStringList> rows;
    rows.reserve(m_model.Rows().size());
    for (const StoredPetRow& row : m_model.Rows())
        rows.push_back(CellsOf(row));
    window->ShowRows(rows, m_model.SelectedIndex());
}

void WarehouseBinding::ShowRowRemoved(int index) {
    if (ui::WarehouseWindow* window = m_windows.Warehouse())
        window->ShowRowRemoved(index, m_model.SelectedIndex());
}

void WarehouseBinding::ShowSelection() {
    if (ui::WarehouseWindow* window = m_windows.Warehouse())
        window->ShowHighlighted(m_model.SelectedIndex());
}

void WarehouseBinding::ShowPet(const StoredPetDetails& details, const QByteArray& picture) {
    ui::WarehouseWindow* window = m_windows.Warehouse();
    if (window == nullptr)
        return;
    ui::StoredPetView pet;
    pet.male = details.male;
    pet.picture = picture;
    for (std::size_t at = 0; at < pet.skillNames.size(); ++at) {
        pet.skillNames[at] = QStringFromGbk(details.skillNames[at]);
        pet.skillPp[at] = QStringFromGbk(details.skillPp[at]);
    }
    window->ShowPet(pet);
}

} // namespace xy::bind
