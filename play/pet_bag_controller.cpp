#include "pet_bag_controller.h"

#include "game/pet_action_packets.h"
#include "game/pet_bag_packets.h"
#include "game/pet_request_packets.h"
#include "game/skill_candidate_packets.h"
#include "util/gbk.h"
#include "util/later.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>

namespace xy::play {

namespace {

constexpr std::size_t kSkills = 4;

// The picture boxes take the PNG bytes as they come.
QByteArray ConvertPicture(const Bytes& picture) {
    return QByteArray(picture.data(), static_cast<qsizetype>(picture.size()));
}

bool AllPresent(const std::vector<QByteArray>& pictures) {
    return std::none_of(pictures.begin(), pictures.end(),
                        [](const QByteArray& picture) { return picture.isEmpty(); });
}

} // namespace

PetBagController::PetBagController(RunContext& ctx, PetBagModel& model, InboundRoutes& routes,
                                   Options options, WildBattleModel& wildBattle, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_model(model), m_wildBattle(wildBattle),
      m_pictures(this, std::move(options.pictureFolder), std::move(options.resourceBase)) {
    routes.onPetBagList = [this](Text packetText) { OnPetBagList(packetText); };
    routes.onSkillCandidates = [this](Text packetText) { OnSkillCandidates(packetText); };
    // The list fills the bag that someone shows: while nobody does, nobody wants it.
    routes.petBagListWanted = [this] { return BagWatched(); };
    connect(&m_model, &PetBagModel::bagChanged, this, &PetBagController::ShowPetBag);
}

PetBagController::~PetBagController() = default;

void PetBagController::BagButtonPressed() {
    // While the wild battle loop runs, its own requests keep the bag up to date.
    if (m_wildBattle.Loop().IsIdle())
        RequestPetBag(m_ctx.sender);
}

void PetBagController::LoopWindowOpened() {
    RequestPetBag(m_ctx.sender);
}

void PetBagController::OnPetBagList(const Text& packetText) {
    m_ctx.automation.petBagBusy.store(1);
    PetBag bag = ParsePetBagList(packetText, m_ctx.reference);
    // The wild battle loop offers pet 1's skills.
    if (m_skillsWatched && m_skillsWatched()) {
        const PetRecord first = bag.Slot(1);
        for (std::size_t j = 0; j < kSkills; ++j)
            m_wildBattle.SetSkillSlot(static_cast<int>(j), QStringFromGbk(first.skillNames[j]));
    }
    Q_EMIT petBagListed(bag);
    m_ctx.automation.petBagBusy.store(0);
    m_model.SetBag(std::move(bag)); // shows it
    ShowPetDetails(m_model.SelectedSlot());
}

void PetBagController::ShowPetBag() {
    if (!BagWatched())
        return;
    const PetBag bag = m_model.Bag();
    Q_EMIT bagToShow();

    const quint64 generation = ++m_pictureGeneration;
    std::vector<Text> numbers;
    for (int slot = 1; slot <= bag.count && slot <= static_cast<int>(bag.pets.size()); ++slot)
        numbers.push_back(bag.pets[static_cast<std::size_t>(slot - 1)].number);
    if (numbers.empty()) {
        ShowPictures({}, bag.Empty());
        return;
    }
    if (numbers == m_shownNumbers && AllPresent(m_shownPictures)) {
        // Shown after this handler, as fetched pictures are.
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation != m_pictureGeneration)
                    return;
                m_model.SetPictures(m_shownPictures);
                ShowPictures(m_shownPictures, false);
            },
            Qt::QueuedConnection);
        return;
    }
    m_pictures.Fetch(numbers, [this, generation, numbers](std::vector<Bytes> fetched) {
        if (generation != m_pictureGeneration)
            return; // a newer list has its own pictures coming
        std::vector<QByteArray> pictures;
        pictures.reserve(fetched.size());
        for (const Bytes& picture : fetched)
            pictures.push_back(ConvertPicture(picture));
        m_shownNumbers = numbers;
        m_shownPictures = pictures;
        m_model.SetPictures(pictures);
        ShowPictures(pictures, false);
    });
}

void PetBagController::ShowPictures(const std::vector<QByteArray>& pictures, bool bagEmpty) {
    if (!BagWatched())
        return;
    Q_EMIT picturesToShow(pictures, bagEmpty);
    Q_EMIT picturesShown();
}

void PetBagController::ShowPetDetails(int slot) {
    const PetBag bag = m_model.Bag();
    if (!BagWatched() || bag.Empty() || slot < 1 || slot > PetBagModel::kSlots)
        return;
    m_model.ShowDetailsOf(slot);
    Q_EMIT detailsToShow(slot);
    RequestSkillCandidates(m_ctx.sender, bag.Slot(slot).number, slot);
}

void PetBagController::OnSkillCandidates(const Text& packetText) {
    if (!BagWatched())
        return;
    m_model.SetCandidates(ParseSkillCandidates(packetText, m_ctx.reference));
    Q_EMIT candidatesToShow();
}

void PetBagController::MakeFirstPet() {
    SendMakeFirstPet(m_ctx.sender, m_model.ActionSlot());
    // The first slot is the selected one after the swap.
    if (BagWatched())
        Q_EMIT selectedSlotToShow(1);
    RunLater(100, this, [this] { RequestPetBag(m_ctx.sender); });
}

void PetBagController::StorePet() {
    SendStorePet(m_ctx.sender, m_model.ActionSlot());
    // The warehouse asks for its list, and its list handler for the bag once it has shown it.
    RunLater(300, this, [this] { Q_EMIT warehouseListWanted(); });
}

void PetBagController::ReplaceSkill(int skillPosition, int candidateRow) {
    // A message box runs the event loop: this controller may be gone when it returns.
    QPointer<PetBagController> alive(this);
    if (skillPosition == 0)
        Q_EMIT messageToShow(QStringLiteral("请选择要被替换的技能"));
    if (!alive)
        return;
    const Text code = m_model.CandidateCode(candidateRow);
    if (code.empty())
        Q_EMIT messageToShow(QStringLiteral("请选择要替换的技能"));
    if (!alive)
        return;

    if (skillPosition != 0 && !code.empty()) {
        const int slot = m_model.SelectedSlot();
        SendReplaceSkill(m_ctx.sender, m_model.Bag().Slot(slot).number, slot, skillPosition, code);
    }
    RunLater(200, this, [this] { RequestPetBag(m_ctx.sender); });
}

} // namespace xy::play
