#include "pet_bag_controller.h"

#include "game/pet_action_packets.h"
#include "game/pet_bag_packets.h"
#include "game/pet_request_packets.h"
#include "game/skill_candidate_packets.h"
#include "game/warehouse_packets.h"
#include "ui/controls/item_list.h"
#include "ui/controls/list_view.h"
#include "ui/controls/picture_box.h"
#include "ui/message_box.h"
#include "ui/pet_bag_window.h"
#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"
#include "util/gbk.h"
#include "util/later.h"

#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace xy::app {

namespace {

constexpr int kSlots = PetBagModel::kSlots;
constexpr int kSkills = 4;
// The replacement list starts at x = 704: at this width it lies outside the window.
constexpr int kWidestWithoutList = 800;

QString Show(const Text& text) {
    return QStringFromGbk(text);
}

// The picture boxes take the PNG bytes as they come.
QByteArray ConvertPicture(const Bytes& picture) {
    return QByteArray(picture.data(), static_cast<qsizetype>(picture.size()));
}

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
    if (ui::PetBagWindow* window = Window())
        WirePetBagWindow(window);
}

PetBagController::~PetBagController() = default;

ui::PetBagWindow* PetBagController::Window() const {
    return m_windows.PetBag();
}

void PetBagController::OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window) {
    if (kind == ui::WindowKind::PetBag)
        WirePetBagWindow(static_cast<ui::PetBagWindow*>(window));
}

void PetBagController::WirePetBagWindow(ui::PetBagWindow* window) {
    for (int slot = 1; slot <= kSlots; ++slot)
        connect(window->SlotPicture(slot), &ui::PictureBox::leftButtonPressed, this,
                [this, slot] { SelectSlot(slot); });
    connect(window->FirstButton(), &QPushButton::clicked, this, &PetBagController::MakeFirstPet);
    connect(window->StoreButton(), &QPushButton::clicked, this, &PetBagController::StorePet);
    connect(window->ReplaceSkillButton(), &QPushButton::clicked, this,
            &PetBagController::ToggleCandidateList);
    connect(window->ReplaceButton(), &QPushButton::clicked, this, &PetBagController::ReplaceSkill);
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
    m_ctx.automation.petBagBusy.store(1);
    PetBag bag = ParsePetBagList(packetText, m_ctx.reference);
    // The wild battle loop offers pet 1's skills.
    if (m_windows.WildBattle() != nullptr) {
        const PetRecord first = bag.Slot(1);
        for (int j = 0; j < kSkills; ++j)
            m_wildBattle.SetSkillSlot(j, Show(first.skillNames[static_cast<std::size_t>(j)]));
    }
    Q_EMIT petBagListed(bag);
    m_ctx.automation.petBagBusy.store(0);
    m_model.SetBag(std::move(bag)); // shows it
    ShowPetDetails(m_model.SelectedSlot());
}

void PetBagController::ShowPetBag() {
    ui::PetBagWindow* window = Window();
    if (window == nullptr)
        return;
    const PetBag bag = m_model.Bag();
    for (int slot = 1; slot <= kSlots; ++slot) {
        const PetRecord pet = bag.Slot(slot);
        window->SlotNickname(slot)->setText(Show(pet.name));
        window->SlotLevel(slot)->setText(Show(ConcatTexts(pet.level, "|", pet.statPair)));
    }
    window->ExperienceLabel()->setText(Show(bag.Slot(1).levelExperience));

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
    ui::PetBagWindow* window = Window();
    if (window == nullptr)
        return;
    for (int slot = 1; slot <= kSlots; ++slot) {
        const auto at = static_cast<std::size_t>(slot - 1);
        window->SlotPicture(slot)->SetPicture(at < pictures.size() ? pictures[at] : QByteArray());
    }
    // The large picture belongs to the detail view, which an empty bag leaves as it was.
    if (!bagEmpty) {
        const auto selected = static_cast<std::size_t>(m_model.SelectedSlot() - 1);
        window->LargePicture()->SetPicture(selected < pictures.size() ? pictures[selected]
                                                                      : QByteArray());
    }
    Q_EMIT picturesShown();
}

void PetBagController::ShowPetDetails(int slot) {
    ui::PetBagWindow* window = Window();
    const PetBag bag = m_model.Bag();
    if (window == nullptr || bag.Empty() || slot < 1 || slot > kSlots)
        return;
    window->FirstButton()->setEnabled(slot != 1);
    m_model.ShowDetailsOf(slot);

    const PetRecord pet = bag.Slot(slot);
    window->PetNameLabel()->setText(Show(pet.name));
    window->NumberLabel()->setText(Show(pet.number));
    window->LevelLabel()->setText(Show(pet.level));
    window->GenderLabel()->setText(Show(pet.gender));
    window->ExperienceLabel()->setText(
        Show(ConcatTexts(pet.experienceToGo, "\\", pet.levelExperience)));
    for (int j = 1; j <= kSkills; ++j) {
        const auto at = static_cast<std::size_t>(j - 1);
        window->SkillName(j)->setText(Show(pet.skillNames[at]));
        window->SkillPp(j)->setText(Show(pet.skillPp[at]));
    }
    window->LargePicture()->SetPicture(pet.picture);

    RequestSkillCandidates(m_ctx.sender, pet.number, slot);
}

void PetBagController::SelectSlot(int slot) {
    ShowPetDetails(slot);
    if (ui::PetBagWindow* window = Window()) {
        for (int other = 1; other <= kSlots; ++other)
            window->SlotPicture(other)->SetBorder(other == slot
                                                      ? ui::PictureBox::Border::Framed
                                                      : ui::PictureBox::Border::SingleLine);
    }
}

void PetBagController::OnSkillCandidates(const Text& packetText) {
    ui::PetBagWindow* window = Window();
    if (window == nullptr)
        return;
    m_model.SetCandidates(ParseSkillCandidates(packetText, m_ctx.reference));
    ui::ListView* list = window->CandidateList();
    list->ClearRows();
    for (const SkillCandidate& candidate : m_model.Candidates()) {
        const int row = list->AddRow({Show(candidate.name)});
        list->SetCell(row, 1, Show(candidate.code));
    }
}

void PetBagController::MakeFirstPet() {
    SendMakeFirstPet(m_ctx.sender, m_model.ActionSlot());
    // The first slot is the selected one after the swap.
    if (ui::PetBagWindow* window = Window()) {
        for (int slot = 1; slot <= kSlots; ++slot)
            window->SlotPicture(slot)->SetBorder(slot == 1 ? ui::PictureBox::Border::Framed
                                                           : ui::PictureBox::Border::SingleLine);
    }
    RunLater(100, this, [this] { RequestPetBag(m_ctx.sender); });
}

void PetBagController::StorePet() {
    SendStorePet(m_ctx.sender, m_model.ActionSlot());
    // The warehouse list handler asks for the bag once it has filled its window.
    RunLater(300, this, [this] { RequestWarehouseList(m_ctx.sender); });
}

void PetBagController::ToggleCandidateList() {
    if (ui::PetBagWindow* window = Window())
        window->resize(window->width() <= kWidestWithoutList ? ui::PetBagWindow::kWideWidth
                                                             : ui::PetBagWindow::kNormalWidth,
                       window->height());
}

void PetBagController::ReplaceSkill() {
    QPointer<ui::PetBagWindow> window = Window();
    if (window == nullptr)
        return;
    QPointer<PetBagController> alive(this);
    int position = 0;
    for (int j = 1; j <= kSkills && position == 0; ++j) {
        if (window->SkillChoice(j)->isChecked())
            position = j;
    }
    if (position == 0)
        ui::ShowMessage(QStringLiteral("请选择要被替换的技能"), {}, window);

    // The message box runs the event loop: the window may be gone when it returns.
    Text code;
    if (window != nullptr)
        code = m_model.CandidateCode(window->CandidateList()->SelectedRow());
    if (code.empty())
        ui::ShowMessage(QStringLiteral("请选择要替换的技能"), {}, window);
    if (!alive)
        return;

    if (position != 0 && !code.empty()) {
        const int slot = m_model.SelectedSlot();
        SendReplaceSkill(m_ctx.sender, m_model.Bag().Slot(slot).number, slot, position, code);
    }
    RunLater(200, this, [this] { RequestPetBag(m_ctx.sender); });
}

} // namespace xy::app
