/*
 * Keeps the pet bag window in step with the packets about the pets and sends the player's actions
 * on them. A bag list is parsed and stored in the model, whose bagChanged signal redraws the
 * slots; the pictures follow separately. Showing a pet's details asks for its skill candidates,
 * which arrive as another packet and fill the list that ReplaceSkill chooses from. Swapping pets
 * or replacing a skill does not edit the model's bag: a new list is requested shortly afterwards
 * and brings the result.
 */
#include "pet_bag_controller.h"

#include "game/pet_action_packets.h"
#include "game/pet_bag_packets.h"
#include "game/pet_request_packets.h"
#include "game/skill_candidate_packets.h"
#include "ui/message_box.h"
#include "ui/pet_bag_window.h"
#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"
#include "util/gbk.h"
#include "util/later.h"

#include <QMetaObject>
#include <QPointer>

#include <algorithm>

namespace xy::controllers {

namespace {

constexpr int kSlots = PetBagModel::kSlots;
constexpr std::size_t kSkills = 4;

QString Show(const Text& text) {
    return QStringFromGbk(text);
}

// The picture boxes take the PNG bytes as they come.
QByteArray ConvertPicture(const Bytes& picture) {
    return QByteArray(picture.data(), static_cast<qsizetype>(picture.size()));
}

// An empty array stands for a picture that is missing. ShowPetBag reuses its pictures only when
// this holds, so one gap leads to a new fetch.
bool AllPresent(const std::vector<QByteArray>& pictures) {
    return std::none_of(pictures.begin(), pictures.end(),
                        [](const QByteArray& picture) { return picture.isEmpty(); });
}

} // namespace

PetBagController::PetBagController(RunContext& ctx, PetBagModel& model, ui::WindowRegistry& windows,
                                   InboundRoutes& routes, Options options,
                                   WildBattleModel& wildBattle, QObject* parent)
    : QObject(parent), m_ctx(ctx), m_model(model), m_windows(windows), m_wildBattle(wildBattle),
      m_pictures(this, std::move(options.pictureFolder), std::move(options.resourceBase)) {
    routes.onPetBagList = [this](Text packetText) { OnPetBagList(packetText); };
    routes.onSkillCandidates = [this](Text packetText) { OnSkillCandidates(packetText); };
    // The list fills the window: while there is none, nobody wants it.
    routes.petBagListWanted = [this] { return Window() != nullptr; };
    connect(&m_model, &PetBagModel::bagChanged, this, &PetBagController::ShowPetBag);

    connect(&m_windows, &ui::WindowRegistry::windowCreated, this,
            &PetBagController::OnWindowCreated);
    connect(&m_windows, &ui::WindowRegistry::toolButtonHandled, this,
            &PetBagController::OnToolButton);
    // A window created before this controller sends no windowCreated signal any more, so it is
    // connected here.
    if (ui::PetBagWindow* window = Window())
        ConnectWindow(window);
}

PetBagController::~PetBagController() = default;

ui::PetBagWindow* PetBagController::Window() const {
    return m_windows.PetBag();
}

void PetBagController::OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window) {
    if (kind == ui::WindowKind::PetBag)
        ConnectWindow(static_cast<ui::PetBagWindow*>(window));
}

void PetBagController::ConnectWindow(ui::PetBagWindow* window) {
    connect(window, &ui::PetBagWindow::slotPressed, this, &PetBagController::SelectSlot);
    connect(window, &ui::PetBagWindow::makeFirstClicked, this, &PetBagController::MakeFirstPet);
    connect(window, &ui::PetBagWindow::storeClicked, this, &PetBagController::StorePet);
    connect(window, &ui::PetBagWindow::replaceSkillClicked, this,
            &PetBagController::ToggleCandidateList);
    connect(window, &ui::PetBagWindow::replaceClicked, this, &PetBagController::ReplaceSkill);
}

void PetBagController::OnToolButton(ui::WindowKind kind, bool opened) {
    switch (kind) {
    case ui::WindowKind::PetBag:
        // While the wild battle loop runs, its own requests keep the bag up to date.
        if (m_wildBattle.Loop().IsIdle())
            RequestPetBag(m_ctx.sender);
        return;
    case ui::WindowKind::WildBattle:
    case ui::WindowKind::FastLevelling:
        // The pet bag window that the dispatcher needs is opened hidden by WindowRegistry.
        if (opened)
            RequestPetBag(m_ctx.sender);
        return;
    default:
        return;
    }
}

void PetBagController::OnPetBagList(const Text& packetText) {
    // The flag stays up while the list is parsed and handed to directly connected listeners of
    // petBagListed, and is down again before the model redraws the window.
    m_ctx.automation.petBagBusy.store(1);
    PetBag bag = ParsePetBagList(packetText, m_ctx.reference);
    // The wild battle loop offers pet 1's skills.
    if (m_windows.WildBattle() != nullptr) {
        const PetRecord first = bag.Slot(1);
        for (std::size_t j = 0; j < kSkills; ++j)
            m_wildBattle.SetSkillSlot(static_cast<int>(j), Show(first.skillNames[j]));
    }
    // Has to come before SetBag, which moves the bag away and would leave listeners an emptied
    // one.
    Q_EMIT petBagListed(bag);
    m_ctx.automation.petBagBusy.store(0);
    m_model.SetBag(std::move(bag)); // shows it
    // Refreshes the details of the slot that was selected before, which also requests that pet's
    // skill candidates again.
    ShowPetDetails(m_model.SelectedSlot());
}

// Shows the texts at once and the pictures later, since these may have to be fetched. Runs
// whenever the model reports a changed bag; without a window it does nothing, and no picture is
// fetched.
void PetBagController::ShowPetBag() {
    ui::PetBagWindow* window = Window();
    if (window == nullptr)
        return;
    const PetBag bag = m_model.Bag();
    std::array<ui::PetSlotView, kSlots> slots;
    for (int slot = 1; slot <= kSlots; ++slot) {
        const PetRecord pet = bag.Slot(slot);
        // Slots count from 1 and the array from 0, so slot 1 goes to index 0.
        slots[static_cast<std::size_t>(slot - 1)] = {
            Show(pet.name), Show(ConcatTexts(pet.level, "|", pet.statPair))};
    }
    window->ShowBag(slots, Show(bag.Slot(1).levelExperience));

    // Marks this redraw as the newest. If one list drew number 4 and the next number 5 before the
    // first one's pictures arrived, the callback holding 4 finds 5 here and drops its pictures.
    const quint64 generation = ++m_pictureGeneration;
    std::vector<Text> numbers;
    // Bounded by the reported count and by the records present: a count of 6 with 4 records ends
    // after slot 4.
    for (int slot = 1; slot <= bag.count && slot <= static_cast<int>(bag.pets.size()); ++slot)
        numbers.push_back(bag.pets[static_cast<std::size_t>(slot - 1)].number);
    if (numbers.empty()) {
        // Clears the slot pictures. The large picture stays if the bag itself is empty.
        ShowPictures({}, bag.Empty());
        return;
    }
    // The comparison includes the order, so the same pets in other slots are fetched anew; the
    // stored pictures match slots by position.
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
        // Numbers and pictures are stored together, because the reuse check above relies on them
        // describing the same bag.
        m_shownNumbers = numbers;
        m_shownPictures = pictures;
        m_model.SetPictures(pictures);
        ShowPictures(pictures, false);
    });
}

void PetBagController::ShowPictures(const std::vector<QByteArray>& pictures, bool bagEmpty) {
    ui::PetBagWindow* window = Window();
    if (window == nullptr)
        return;
    // Slots without a picture stay empty and so lose an earlier one; pictures beyond the last slot
    // are ignored.
    std::array<QByteArray, kSlots> shown;
    for (std::size_t at = 0; at < shown.size() && at < pictures.size(); ++at)
        shown[at] = pictures[at];
    window->ShowSlotPictures(shown);
    // The large picture belongs to the detail view, which an empty bag leaves as it was.
    if (!bagEmpty) {
        // Slot 1 becomes index 0. A slot of 0 would wrap to a huge unsigned value, fail the range
        // check below and give an empty picture.
        const auto selected = static_cast<std::size_t>(m_model.SelectedSlot() - 1);
        window->ShowLargePicture(selected < pictures.size() ? pictures[selected] : QByteArray());
    }
    Q_EMIT picturesShown();
}

// Fills the detail view from the model's bag and asks for the pet's skill candidates; the answer
// comes back through OnSkillCandidates. With an empty bag or a slot out of range, the old details
// stay and nothing is sent.
void PetBagController::ShowPetDetails(int slot) {
    ui::PetBagWindow* window = Window();
    const PetBag bag = m_model.Bag();
    if (window == nullptr || bag.Empty() || slot < 1 || slot > kSlots)
        return;
    m_model.ShowDetailsOf(slot);

    const PetRecord pet = bag.Slot(slot);
    ui::PetDetailsView details;
    details.name = Show(pet.name);
    details.number = Show(pet.number);
    details.level = Show(pet.level);
    details.gender = Show(pet.gender);
    // The doubled backslash is a single one on screen: 120 to go and 500 for the level show as
    // 120\500.
    details.experience = Show(ConcatTexts(pet.experienceToGo, "\\", pet.levelExperience));
    details.picture = pet.picture;
    // The pet in slot 1 is first already.
    details.canMakeFirst = slot != 1;
    for (std::size_t at = 0; at < kSkills; ++at) {
        details.skillNames[at] = Show(pet.skillNames[at]);
        details.skillPp[at] = Show(pet.skillPp[at]);
    }
    window->ShowDetails(details);

    RequestSkillCandidates(m_ctx.sender, pet.number, slot);
}

void PetBagController::SelectSlot(int slot) {
    ShowPetDetails(slot);
    // The mark moves even when ShowPetDetails returned early, as it does for an empty bag.
    if (ui::PetBagWindow* window = Window())
        window->ShowSelectedSlot(slot);
}

void PetBagController::OnSkillCandidates(const Text& packetText) {
    ui::PetBagWindow* window = Window();
    if (window == nullptr)
        return;
    // Kept in the model as well as shown, because ReplaceSkill later looks up the code by the
    // chosen row.
    m_model.SetCandidates(ParseSkillCandidates(packetText, m_ctx.reference));
    std::vector<ui::SkillCandidateView> candidates;
    for (const SkillCandidate& candidate : m_model.Candidates())
        candidates.push_back({Show(candidate.name), Show(candidate.code)});
    window->ShowCandidates(candidates);
}

void PetBagController::MakeFirstPet() {
    SendMakeFirstPet(m_ctx.sender, m_model.ActionSlot());
    // The first slot is the selected one after the swap.
    if (ui::PetBagWindow* window = Window())
        window->ShowSelectedSlot(1);
    // The delayed request brings the bag in its new order, which redraws the slots.
    RunLater(100, this, [this] { RequestPetBag(m_ctx.sender); });
}

void PetBagController::StorePet() {
    SendStorePet(m_ctx.sender, m_model.ActionSlot());
    // The warehouse asks for its list, and its list handler for the bag once it has filled its
    // window.
    RunLater(300, this, [this] { Q_EMIT warehouseListWanted(); });
}

void PetBagController::ToggleCandidateList() {
    if (ui::PetBagWindow* window = Window())
        window->ToggleCandidateList();
}

// Needs two choices, the skill to give up and the candidate to take. Each missing one has its own
// message, so a click with neither shows both in turn.
void PetBagController::ReplaceSkill() {
    QPointer<ui::PetBagWindow> window = Window();
    if (window == nullptr)
        return;
    QPointer<PetBagController> alive(this);
    // Counts from 1; 0 means that no skill is chosen.
    const int position = window->ChosenSkill();
    if (position == 0)
        ui::ShowMessage(QStringLiteral("请选择要被替换的技能"), {}, window);

    // The message box runs the event loop: the window may be gone when it returns.
    Text code;
    if (window != nullptr)
        code = m_model.CandidateCode(window->ChosenCandidate());
    if (code.empty())
        ui::ShowMessage(QStringLiteral("请选择要替换的技能"), {}, window);
    if (!alive)
        return;

    // A missing choice sends no replacement, yet the bag is requested below in either case.
    if (position != 0 && !code.empty()) {
        const int slot = m_model.SelectedSlot();
        SendReplaceSkill(m_ctx.sender, m_model.Bag().Slot(slot).number, slot, position, code);
    }
    RunLater(200, this, [this] { RequestPetBag(m_ctx.sender); });
}

} // namespace xy::controllers
