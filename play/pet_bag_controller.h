#pragma once

// The pet bag and the actions on its pets, between the zone connection and the run's records:
// the bag list fills the records and the model (and pet 1's skills the wild battle's model), a
// slot's details ask for its skill candidates, and 首选, 入库 and 替  换 send their requests and
// ask for the list again. The main window's buttons 宠物背包, 刷野 and 急速刷级 ask for the bag.
// What a window shows of it is told through the signals below. Window thread only.
//
//   PetBagController bag(ctx, model, routes, options, wildModel);
//   bag.WatchBag([&] { return someoneShowsTheBag; });   // the list is wanted only then

#include "game/run_context.h"
#include "models/pet_bag_model.h"
#include "models/wild_battle_model.h"
#include "session/packet_dispatcher.h"
#include "web/pet_picture_fetcher.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace xy::play {

class PetBagController : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString pictureFolder; // the picture cache cktp
        Text resourceBase;     // the resource server's base address
    };

    // Takes the routes of the pet bag list and the skill candidates, and answers whether the list
    // is wanted. The model holds the bag. Pet 1's skills go to wildBattle, whose loop keeps the
    // bag up to date while it runs.
    PetBagController(RunContext& ctx, PetBagModel& model, InboundRoutes& routes, Options options,
                     WildBattleModel& wildBattle, QObject* parent = nullptr);
    ~PetBagController() override;

    // Whether someone shows the bag now (the pet bag window exists, hidden too): the list, the
    // details and the candidates are wanted only then. Nobody, until told.
    void WatchBag(std::function<bool()> watched) { m_bagWatched = std::move(watched); }
    // Whether someone shows the wild battle's skills now: pet 1's skills go to its model then.
    void WatchSkills(std::function<bool()> watched) { m_skillsWatched = std::move(watched); }

    // The main window's 宠物背包: the bag is asked for, unless the wild battle loop, whose own
    // requests keep it up to date, runs.
    void BagButtonPressed();
    // 刷野 or 急速刷级 has opened its window: the bag is asked for.
    void LoopWindowOpened();

    void OnPetBagList(const Text& packetText);
    // The six slots as listed; starts fetching their pictures.
    void ShowPetBag();
    // The details of slot 1 … 6, and the request for its skill candidates.
    void ShowPetDetails(int slot);
    void OnSkillCandidates(const Text& packetText);

    // The pet bag window's buttons: 首选, 入库, and 替  换 with the skill (1 … 4, 0: none chosen)
    // and the candidate's row (-1: none chosen).
    void MakeFirstPet();
    void StorePet();
    void ReplaceSkill(int skillPosition, int candidateRow);

Q_SIGNALS:
    // The bag in the model is to be shown, before its pictures.
    void bagToShow();
    // The pictures of the listed pets (slot 1 first); bagEmpty: the details stay as they were.
    void picturesToShow(const std::vector<QByteArray>& pictures, bool bagEmpty);
    // The pictures of the newest list have been shown.
    void picturesShown();
    // The model's slot whose details are to be shown.
    void detailsToShow(int slot);
    // The model's skill candidates are to be shown.
    void candidatesToShow();
    // The slot the bag's list marks as chosen.
    void selectedSlotToShow(int slot);
    // What the player must be told before the action can go on (a message box over the bag).
    void messageToShow(const QString& text);
    // A bag list has replaced the run's bag (the statistics read the levelled pet from it).
    void petBagListed(const xy::PetBag& bag);
    // A pet has been stored: the warehouse's list has changed (WarehouseController asks for it).
    void warehouseListWanted();

private:
    bool BagWatched() const { return m_bagWatched && m_bagWatched(); }
    void ShowPictures(const std::vector<QByteArray>& pictures, bool bagEmpty);

    RunContext& m_ctx;
    PetBagModel& m_model;
    WildBattleModel& m_wildBattle;
    std::function<bool()> m_bagWatched;
    std::function<bool()> m_skillsWatched;
    PetPictureFetcher m_pictures;
    // Each list's pictures carry its number: an older worker's pictures never replace newer ones.
    quint64 m_pictureGeneration = 0;
    // The species numbers whose pictures were last shown, and those pictures: a list of the
    // same pets (every battle's end) shows them again without reading a file.
    std::vector<Text> m_shownNumbers;
    std::vector<QByteArray> m_shownPictures;
};

} // namespace xy::play
