#include "headless_views.h"

#include "auto/fast_levelling.h"
#include "models/credit_farming_model.h"
#include "models/fast_levelling_model.h"
#include "models/wild_battle_model.h"
#include "play/pet_bag_controller.h"

namespace xy::headless {

bool HeadlessLoopViews::LoopOpen(plan::TaskKind kind) const {
    return m_open[static_cast<std::size_t>(kind)];
}

void HeadlessLoopViews::OpenLoop(plan::TaskKind kind) {
    m_open[static_cast<std::size_t>(kind)] = true;
    // The lists' choice exists from now on, as in an open window.
    switch (kind) {
    case plan::TaskKind::Wild:
        m_wild.SetViewOpen(true);
        break;
    case plan::TaskKind::Temple:
        m_fast.SetViewOpen(true, kFastMethodCount);
        break;
    case plan::TaskKind::Credit:
        m_credit.SetViewOpen(true);
        break;
    }
    // As the window's button: the pet bag is asked for, whose first pet's skills the wild
    // battle's list and a temple method's line-up need.
    if (kind != plan::TaskKind::Credit && m_bag != nullptr)
        m_bag->LoopWindowOpened();
}

} // namespace xy::headless
