#include "warehouse_controller.h"

#include "game/pet_request_packets.h"
#include "game/warehouse_packets.h"
#include "session/status_log.h"
#include "util/gbk.h"
#include "util/later.h"
#include "web/pet_picture_cache.h"

#include <QPointer>

namespace xy::play {

WarehouseController::WarehouseController(RunContext& ctx, WarehouseModel& model, Options options,
                                         QObject* parent)
    : QObject(parent), m_ctx(ctx), m_model(model), m_options(std::move(options)) {
    m_listRequestTimer.setSingleShot(true);
    m_listRequestTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_listRequestTimer, &QTimer::timeout, this, &WarehouseController::SendListRequest);
}

void WarehouseController::Attach(InboundRoutes& routes) {
    routes.onWarehouseList = [this](Text packetText) { OnWarehouseList(packetText); };
    routes.onStoredPetDetails = [this](Text packetText) { OnStoredPetDetails(packetText); };
    // The replies fill the view: while there is none, nobody wants them.
    routes.warehouseRepliesWanted = [this] { return Watched(); };
}

void WarehouseController::ViewOpened() {
    // So do the rows it shows.
    m_model.SetRows({});
}

void WarehouseController::SelectPet(const QString& firstId) {
    // The actions read the model's selection: the pet the highlighted row shows.
    m_model.Select(GbkFromQString(firstId));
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

void WarehouseController::OnWarehouseList(const Text& packetText) {
    if (!Watched())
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
    if (BagWatched())
        RunLater(10, this, [this] { RequestPetBag(m_ctx.sender); });
}

void WarehouseController::OnStoredPetDetails(const Text& packetText) {
    if (!Watched())
        return;
    const unsigned serial = ++m_detailsShown;
    const StoredPetDetails details = ParseStoredPetDetails(packetText, m_ctx.reference);
    // On the window thread: HttpRequest keeps the windows responsive while the picture comes.
    QPointer<WarehouseController> alive(this);
    const Bytes picture =
        FetchPetPicture(m_options.pictureFolder, m_options.resourceBase, details.number);
    // The view may have been closed, or a later pet viewed, while the picture was on its way.
    if (!alive || !Watched() || serial != m_detailsShown)
        return;
    Q_EMIT petDetailsToShow(details, QByteArray::fromStdString(picture));
}

std::pair<Text, Text> WarehouseController::SelectedPet() const {
    // The actions come from the view's menu: without the view nothing is selected.
    if (!Watched())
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
        if (BagWatched())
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

} // namespace xy::play
