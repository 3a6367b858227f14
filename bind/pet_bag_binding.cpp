#include "pet_bag_binding.h"

#include "models/pet_bag_model.h"
#include "play/pet_bag_controller.h"
#include "ui/message_box.h"
#include "ui/pet_bag_window.h"
#include "ui/window_registry.h"
#include "util/gbk.h"

#include <QPointer>

namespace xy::bind {

namespace {

constexpr int kSlots = PetBagModel::kSlots;
constexpr std::size_t kSkills = 4;

QString Show(const Text& text) {
    return QStringFromGbk(text);
}

} // namespace

PetBagBinding::PetBagBinding(play::PetBagController& bag, PetBagModel& model,
                             ui::WindowRegistry& windows, QObject* parent)
    : QObject(parent), m_bag(bag), m_model(model), m_windows(windows) {
    // The registry may outlive this binding, or go before the controller: asked through a guard.
    const QPointer<ui::WindowRegistry> registry(&windows);
    m_bag.WatchBag([registry] { return registry && registry->PetBag() != nullptr; });
    m_bag.WatchSkills([registry] { return registry && registry->WildBattle() != nullptr; });
    connect(&m_bag, &play::PetBagController::bagToShow, this, &PetBagBinding::ShowBag);
    connect(&m_bag, &play::PetBagController::picturesToShow, this, &PetBagBinding::ShowPictures);
    connect(&m_bag, &play::PetBagController::detailsToShow, this, &PetBagBinding::ShowDetails);
    connect(&m_bag, &play::PetBagController::candidatesToShow, this,
            &PetBagBinding::ShowCandidates);
    connect(&m_bag, &play::PetBagController::selectedSlotToShow, this, [this](int slot) {
        if (ui::PetBagWindow* window = Window())
            window->ShowSelectedSlot(slot);
    });
    connect(&m_bag, &play::PetBagController::messageToShow, this, &PetBagBinding::ShowMessage);

    connect(&m_windows, &ui::WindowRegistry::windowCreated, this, &PetBagBinding::OnWindowCreated);
    connect(&m_windows, &ui::WindowRegistry::toolButtonHandled, this, &PetBagBinding::OnToolButton);
    if (ui::PetBagWindow* window = Window())
        ConnectWindow(window);
}

ui::PetBagWindow* PetBagBinding::Window() const {
    return m_windows.PetBag();
}

void PetBagBinding::OnWindowCreated(ui::WindowKind kind, ui::ClientWindow* window) {
    if (kind == ui::WindowKind::PetBag)
        ConnectWindow(static_cast<ui::PetBagWindow*>(window));
}

void PetBagBinding::ConnectWindow(ui::PetBagWindow* window) {
    connect(window, &ui::PetBagWindow::slotPressed, this, [this](int slot) {
        m_bag.ShowPetDetails(slot);
        if (ui::PetBagWindow* shown = Window())
            shown->ShowSelectedSlot(slot);
    });
    connect(window, &ui::PetBagWindow::makeFirstClicked, &m_bag,
            &play::PetBagController::MakeFirstPet);
    connect(window, &ui::PetBagWindow::storeClicked, &m_bag, &play::PetBagController::StorePet);
    connect(window, &ui::PetBagWindow::replaceSkillClicked, window,
            &ui::PetBagWindow::ToggleCandidateList);
    connect(window, &ui::PetBagWindow::replaceClicked, &m_bag,
            &play::PetBagController::ReplaceSkill);
}

void PetBagBinding::OnToolButton(ui::WindowKind kind, bool opened) {
    switch (kind) {
    case ui::WindowKind::PetBag:
        m_bag.BagButtonPressed();
        return;
    case ui::WindowKind::WildBattle:
    case ui::WindowKind::FastLevelling:
        // The pet bag window that the dispatcher needs is opened hidden by WindowRegistry.
        if (opened)
            m_bag.LoopWindowOpened();
        return;
    default:
        return;
    }
}

void PetBagBinding::ShowBag() {
    ui::PetBagWindow* window = Window();
    if (window == nullptr)
        return;
    const PetBag bag = m_model.Bag();
    std::array<ui::PetSlotView, kSlots> slots;
    for (int slot = 1; slot <= kSlots; ++slot) {
        const PetRecord pet = bag.Slot(slot);
        slots[static_cast<std::size_t>(slot - 1)] = {
            Show(pet.name), Show(ConcatTexts(pet.level, "|", pet.statPair))};
    }
    window->ShowBag(slots, Show(bag.Slot(1).levelExperience));
}

void PetBagBinding::ShowPictures(const std::vector<QByteArray>& pictures, bool bagEmpty) {
    ui::PetBagWindow* window = Window();
    if (window == nullptr)
        return;
    std::array<QByteArray, kSlots> shown;
    for (std::size_t at = 0; at < shown.size() && at < pictures.size(); ++at)
        shown[at] = pictures[at];
    window->ShowSlotPictures(shown);
    // The large picture belongs to the detail view, which an empty bag leaves as it was.
    if (!bagEmpty) {
        const auto selected = static_cast<std::size_t>(m_model.SelectedSlot() - 1);
        window->ShowLargePicture(selected < pictures.size() ? pictures[selected] : QByteArray());
    }
}

void PetBagBinding::ShowDetails(int slot) {
    ui::PetBagWindow* window = Window();
    if (window == nullptr)
        return;
    const PetRecord pet = m_model.Bag().Slot(slot);
    ui::PetDetailsView details;
    details.name = Show(pet.name);
    details.number = Show(pet.number);
    details.level = Show(pet.level);
    details.gender = Show(pet.gender);
    details.experience = Show(ConcatTexts(pet.experienceToGo, "\\", pet.levelExperience));
    details.picture = pet.picture;
    details.canMakeFirst = slot != 1;
    for (std::size_t at = 0; at < kSkills; ++at) {
        details.skillNames[at] = Show(pet.skillNames[at]);
        details.skillPp[at] = Show(pet.skillPp[at]);
    }
    window->ShowDetails(details);
}

void PetBagBinding::ShowCandidates() {
    ui::PetBagWindow* window = Window();
    if (window == nullptr)
        return;
    std::vector<ui::SkillCandidateView> candidates;
    for (const SkillCandidate& candidate : m_model.Candidates())
        candidates.push_back({Show(candidate.name), Show(candidate.code)});
    window->ShowCandidates(candidates);
}

void PetBagBinding::ShowMessage(const QString& text) {
    ui::ShowMessage(text, {}, Window());
}

} // namespace xy::bind
