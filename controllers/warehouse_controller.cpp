#include "warehouse_controller.h"

#include "game/pet_request_packets.h"
#include "game/warehouse_packets.h"
#include "session/status_log.h"
#include "ui/warehouse_window.h"
#include "ui/window_registry.h"
#include "util/gbk.h"
#include "util/later.h"
#include "web/pet_picture_cache.h"

#include <QPointer>

namespace xy::controllers {

namespace {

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
    m_listRequestTimer.setSingleShot(true);
    m_listRequestTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_listRequestTimer, &QTimer::timeout, this, &WarehouseController::SendListRequest);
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
    // A new window starts empty until the list it asks for arrives; so do the rows it shows.
    m_model.SetRows({});
    // The player's selection goes to the model, which the actions read: as the pet the
    // highlighted row shows, whatever its place.
    connect(warehouse, &ui::WarehouseWindow::petHighlighted, this,
            [this](const QString& firstId) { m_model.Select(GbkFromQString(firstId)); });
    connect(warehouse, &ui::WarehouseWindow::viewRequested, this, &WarehouseController::View);
    connect(warehouse, &ui::WarehouseWindow::refreshRequested, this, &WarehouseController::Refresh);
    connect(warehouse, &ui::WarehouseWindow::takeAlongRequested, this,
            &WarehouseController::TakeAlong);
    connect(warehouse, &ui::WarehouseWindow::releaseRequested, this, &WarehouseController::Release);
}

// The main window's button "仓库" has opened, shown or hidden the window.
void WarehouseController::OnToolButton(ui::WindowKind kind) {
    if (kind == ui::WindowKind::Warehouse)
        AskForListNow();
}

void WarehouseController::AskForListNow() {
    m_brokenInARow = 0;
    m_gaveUp = false;
    SendListRequest(); // it answers a request that waits for its second too
}

void WarehouseController::AskForChangedList() {
    AskForListLater(true);
}

void WarehouseController::AskForListLater(bool afterChange) {
    if (m_listRequestTimer.isActive()) {
        m_waitingRequestAfterChange = m_waitingRequestAfterChange || afterChange;
        return; // the waiting request asks for this one too
    }
    const auto now = std::chrono::steady_clock::now();
    const auto gap = ScaledDuration(kListRequestGapMs);
    if (!m_lastListRequest || now - *m_lastListRequest >= gap) {
        SendListRequest();
        return;
    }
    m_waitingRequestAfterChange = afterChange;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*m_lastListRequest + gap - now);
    m_listRequestTimer.start(wait);
}

void WarehouseController::SendListRequest() {
    m_listRequestTimer.stop();
    m_waitingRequestAfterChange = false;
    m_lastListRequest = std::chrono::steady_clock::now();
    RequestWarehouseList(m_ctx.sender);
}

void WarehouseController::OnBrokenList() {
    if (m_gaveUp)
        return;
    if (++m_brokenInARow < kBrokenListsInARow) {
        AskForListLater(false);
        return;
    }
    m_gaveUp = true;
    if (m_options.log != nullptr)
        m_options.log->AppendLog(
            GBK("仓库列表连续 5 次不完整，不再自动重新请求；请点击“刷新”再试"));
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
        m_ctx.automation.warehouseBusy.store(0);
        OnBrokenList();
        return;
    }
    m_model.SetRows(std::move(list.rows));
    m_ctx.automation.warehouseBusy.store(0);
    m_brokenInARow = 0;
    m_gaveUp = false;
    // A list came whole: a request that only asked again for a broken one is not needed.
    if (m_listRequestTimer.isActive() && !m_waitingRequestAfterChange)
        m_listRequestTimer.stop();

    // A pet taken along or stored shows in the bag once the warehouse has been listed.
    if (PetBagWindowExists())
        RunLater(10, this, [this] { RequestPetBag(m_ctx.sender); });
}

void WarehouseController::ShowRows() {
    ui::WarehouseWindow* window = m_windows.Warehouse();
    if (window == nullptr)
        return;
    std::vector<QStringList> rows;
    rows.reserve(m_model.Rows().size());
    for (const StoredPetRow& row : m_model.Rows())
        rows.push_back(CellsOf(row));
    window->ShowRows(rows, m_model.SelectedIndex());
}

void WarehouseController::ShowRowRemoved(int index) {
    if (ui::WarehouseWindow* window = m_windows.Warehouse())
        window->ShowRowRemoved(index, m_model.SelectedIndex());
}

void WarehouseController::ShowSelection() {
    if (ui::WarehouseWindow* window = m_windows.Warehouse())
        window->ShowHighlighted(m_model.SelectedIndex());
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

    ui::StoredPetView pet;
    pet.male = details.male;
    pet.picture = QByteArray::fromStdString(picture);
    for (std::size_t at = 0; at < pet.skillNames.size(); ++at) {
        pet.skillNames[at] = QStringFromGbk(details.skillNames[at]);
        pet.skillPp[at] = QStringFromGbk(details.skillPp[at]);
    }
    window->ShowPet(pet);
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
    AskForListNow();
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

} // namespace xy::controllers
