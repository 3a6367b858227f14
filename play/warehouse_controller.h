#pragma once

// The pet warehouse behind the window "仓库": the main window's button asks for the stored pets,
// the list reply fills the warehouse model, "查看" asks for one pet's details, which are handed
// on with its picture, and "带走" and "放生" take a pet along into the bag or release it.
//
// The player's asks (the button "仓库" and "刷新") go out at once. What the client asks by itself
// (a broken list asked for again, the list after "入库") goes out at most once a second, counted
// from the last request of either kind; after five broken answers in a row the status log says
// so and no broken list is asked for again until the player asks.
//
//   WarehouseController warehouse(ctx, model, {folder.pictures, services.resourceBase});
//   warehouse.Attach(zone.Routes());
//   warehouse.WatchWarehouse([&] { return someoneShowsTheWarehouse; });

#include "game/run_context.h"
#include "game/warehouse_packets.h"
#include "models/warehouse_model.h"
#include "session/packet_dispatcher.h"
#include "util/text.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace xy {
class StatusLog;
}

namespace xy::play {

class WarehouseController : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString pictureFolder;    // the picture cache cktp
        Text resourceBase;        // the resource server's base address
        StatusLog* log = nullptr; // says when broken lists are no longer asked for again
    };

    // The shortest time between two list requests (of the game's clock), and how many broken
    // answers in a row are asked for again.
    static constexpr int kListRequestGapMs = 1000;
    static constexpr int kBrokenListsInARow = 5;

    // Everything given must outlive this controller; all of it runs on the window thread.
    WarehouseController(RunContext& ctx, WarehouseModel& model, Options options,
                        QObject* parent = nullptr);

    // Whether someone shows the warehouse now: its replies are wanted, and its actions act, only
    // then. Nobody, until told.
    void WatchWarehouse(std::function<bool()> watched) { m_watched = std::move(watched); }
    // Whether someone shows the pet bag now: a change to the warehouse asks for the bag then.
    void WatchBag(std::function<bool()> watched) { m_bagWatched = std::move(watched); }
    // A new view of the warehouse starts empty until the list it asks for arrives.
    void ViewOpened();

    // The dispatcher's routes of the list and the details, and whether they are wanted.
    void Attach(InboundRoutes& routes);

    // The list after a change the client made itself (a pet stored from the bag), through the
    // limit of once a second.
    void AskForChangedList();

    // Handlers of the 0x000B0067 and 0x000B0012 replies.
    void OnWarehouseList(const Text& packetText);
    void OnStoredPetDetails(const Text& packetText);

    // The main window's button "仓库" and the menu 菜单 ("刷新", "查看", "带走", "放生").
    // A pet is chosen by its first identifier (识别码), whatever its place in the list.
    void SelectPet(const QString& firstId);
    void Refresh();
    void View();
    void TakeAlong();
    void Release();

Q_SIGNALS:
    // A stored pet's details with its picture (PNG bytes), to be shown.
    void petDetailsToShow(const xy::StoredPetDetails& details, const QByteArray& picture);

private:
    bool Watched() const { return m_watched && m_watched(); }
    bool BagWatched() const { return m_bagWatched && m_bagWatched(); }
    // The player's ask goes out now and starts the count of broken answers afresh.
    void AskForListNow();
    // The client's own ask goes out once a second has passed since the last request; asks that
    // come meanwhile are one.
    void AskForListLater(bool afterChange);
    void SendListRequest();
    void OnBrokenList();
    // The number (编号) and first identifier (识别码) of the selected row; empty without one.
    std::pair<Text, Text> SelectedPet() const;

    RunContext& m_ctx;
    WarehouseModel& m_model;
    Options m_options;
    std::function<bool()> m_watched;
    std::function<bool()> m_bagWatched;
    // Counts the details replies, so that one that waited for its picture does not overwrite a
    // pet viewed after it.
    unsigned m_detailsShown = 0;
    std::optional<std::chrono::steady_clock::time_point> m_lastListRequest;
    QTimer m_listRequestTimer; // a request waiting for its second
    // The waiting request follows a change, so a whole list that came before it does not answer it.
    bool m_waitingRequestAfterChange = false;
    int m_brokenInARow = 0;
    bool m_gaveUp = false; // five broken answers in a row: nothing asked until the player asks
};

} // namespace xy::play
