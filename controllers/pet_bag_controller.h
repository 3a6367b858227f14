#pragma once

// The pet bag and the actions on its pets, between the zone connection, the run's records and
// the windows: the bag list fills the records and the "宠物背包" window (and pet 1's skills
// into the "刷野" window), a slot click shows a pet's details and asks for its skill candidates,
// and the buttons 首选, 入库, 替换技能 and 替  换 send their requests and ask for the list again.
// The main window's buttons 宠物背包, 刷野 and 急速刷级 ask for the bag. Window thread only.

#include "game/run_context.h"
#include "models/pet_bag_model.h"
#include "models/wild_battle_model.h"
#include "session/packet_dispatcher.h"
#include "web/pet_picture_fetcher.h"

#include <QObject>
#include <QString>

namespace xy::ui {
class ClientWindow;
class WindowRegistry;
class PetBagWindow;
enum class WindowKind;
} // namespace xy::ui

namespace xy::controllers {

class PetBagController : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString pictureFolder; // the picture cache cktp
        Text resourceBase;     // the resource server's base address
    };

    // Takes the routes of the pet bag list and the skill candidates, and answers whether the list
    // is wanted. The model holds the bag; the window shows it. Pet 1's skills go to wildBattle,
    // whose loop keeps the bag up to date while it runs.
    PetBagController(RunContext& ctx, PetBagModel& model, ui::WindowRegistry& windows,
                     InboundRoutes& routes, Options options, WildBattleModel& wildBattle,
                     QObject* parent = nullptr);
    ~PetBagController() override;

    void OnPetBagList(const Text& packetText);
    // The six slots of the window; starts fetching their pictures.
    void ShowPetBag();
    // The detail view of slot 1 … 6, and the request for its skill candidates.
    void ShowPetDetails(int slot);
    void OnSkillCandidates(const Text& packetText);

    // The pet bag window's buttons.
    void MakeFirstPet();
    void StorePet();
    void ToggleCandidateList();
    void ReplaceSkill();

Q_SIGNALS:
    // The picture boxes show the pictures of the newest list.
    void picturesShown();
    // A bag list has replaced the run's bag (the statistics read the levelled pet from it).
    void petBagListed(const xy::PetBag& bag);
    // A pet has been stored: the warehouse's list has changed (WarehouseController asks for it).
    void warehouseListWanted();

private:
    void OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window);
    void OnToolButton(ui::WindowKind kind, bool opened);
    void ConnectWindow(ui::PetBagWindow* window);
    void SelectSlot(int slot);
    void ShowPictures(const std::vector<QByteArray>& pictures, bool bagEmpty);
    ui::PetBagWindow* Window() const;

    RunContext& m_ctx;
    PetBagModel& m_model;
    ui::WindowRegistry& m_windows;
    WildBattleModel& m_wildBattle;
    PetPictureFetcher m_pictures;
    // Each list's pictures carry its number: an older worker's pictures never replace newer ones.
    quint64 m_pictureGeneration = 0;
    // The species numbers whose pictures were last shown, and those pictures: a list of the
    // same pets (every battle's end) shows them again without reading a file.
    std::vector<Text> m_shownNumbers;
    std::vector<QByteArray> m_shownPictures;
};

} // namespace xy::controllers
