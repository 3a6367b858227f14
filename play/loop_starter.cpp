#include "play/loop_starter.h"

#include "auto/fast_levelling.h"
#include "game/pet_request_packets.h"
#include "game/profile_packets.h"
#include "models/credit_farming_model.h"
#include "models/fast_levelling_model.h"
#include "models/wild_battle_model.h"
#include "play/loop_controller.h"
#include "play/loop_views.h"
#include "play/slot_choice.h"
#include "session/map_travel.h"
#include "util/gbk.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace xy::play {

namespace {

constexpr plan::TaskKind kKinds[] = {plan::TaskKind::Wild, plan::TaskKind::Temple,
                                     plan::TaskKind::Credit};

} // namespace

LoopStarter::LoopStarter(LoopViews& views, RunContext& ctx, StatusLog& log, Loops loops,
                         QObject* parent)
    : QObject(parent), m_views(views), m_ctx(ctx), m_log(log), m_loops(loops) {
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &LoopStarter::Poll);
}

LoopController& LoopStarter::LoopOf(plan::TaskKind kind) const {
    switch (kind) {
    case plan::TaskKind::Wild:
        return *m_loops.wild;
    case plan::TaskKind::Temple:
        return *m_loops.fast;
    case plan::TaskKind::Credit:
        break;
    }
    return *m_loops.credit;
}

bool LoopStarter::AllIdle() const {
    for (const plan::TaskKind kind : kKinds)
        if (!LoopOf(kind).State().IsIdle())
            return false;
    return true;
}

QString LoopStarter::Refusal(plan::TaskKind kind) const {
    if (Preparing())
        return u"另一个挂机正在开始"_s;
    for (const plan::TaskKind running : kKinds)
        if (LoopOf(running).State().IsRunning())
            return running == kind ? u"这个挂机正在运行"_s : u"另一个挂机正在运行"_s;
    return {};
}

void LoopStarter::Begin(const plan::PlanTask& task, const StopConditions& end, StartFor by) {
    // A start of its own still preparing is replaced; anyone else's is not.
    if (PreparingFor(by))
        m_poll.stop();
    QString refusal = Refusal(task.kind);
    if (refusal.isEmpty() && !m_views.MainShown())
        refusal = u"主窗口还没有打开"_s;
    if (!refusal.isEmpty()) {
        Tell(refusal, task.kind, by);
        Q_EMIT failed(refusal, by);
        return;
    }
    m_task = task;
    m_end = end;
    m_by = by;
    m_waitedMs = 0;
    m_opened = false;
    m_travelled = false;
    m_poll.start();
    // A loop stopped a moment ago plays its last run to the end first.
    if (AllIdle())
        Open();
    Poll();
}

void LoopStarter::Open() {
    m_opened = true;
    // The button as the player presses it: it asks for the pet bag too, whose first pet's skills
    // fill the skill list, when it opens the view.
    const bool existed = m_views.LoopOpen(m_task.kind);
    m_bagListed = !m_bagWatched;
    m_refillMonsters = m_task.kind == plan::TaskKind::Wild && !existed;
    m_views.OpenLoop(m_task.kind);
    if (m_task.kind == plan::TaskKind::Temple && existed && m_bagWatched)
        RequestPetBag(m_ctx.sender);
}

void LoopStarter::Cancel(StartFor by) {
    if (PreparingFor(by))
        m_poll.stop();
}

void LoopStarter::Poll() {
    if (!m_poll.isActive())
        return;
    if (!m_opened) {
        if (!AllIdle())
            return;
        Open();
    }
    QString missing;
    if (!Ready(missing)) {
        m_waitedMs += kPollMs;
        if (m_waitedMs >= kGiveUpMs)
            Fail(missing + u"，一分钟内没有等到"_s);
        return;
    }
    m_poll.stop();
    switch (m_task.kind) {
    case plan::TaskKind::Wild:
        StartWild();
        return;
    case plan::TaskKind::Temple:
        StartTemple();
        return;
    case plan::TaskKind::Credit:
        StartCredit();
        return;
    }
}

bool LoopStarter::Ready(QString& missing) {
    // A login after a lost connection (or after closed hours at the start) is connected before
    // the reconnection has travelled back: the loops refuse to start until it has.
    if (!m_ctx.link.IsConnected() || m_ctx.automation.connectionDown.load() != 0) {
        missing = u"与服务器的连接"_s;
        return false;
    }
    if (!m_views.LoopOpen(m_task.kind)) {
        missing = u"挂机窗口"_s;
        return false;
    }
    switch (m_task.kind) {
    case plan::TaskKind::Wild: {
        if (!m_task.map.isEmpty() &&
            QStringFromGbk(m_ctx.scene.Get().mapNumber) != m_task.map.trimmed()) {
            if (!m_travelled) {
                m_travelled = true;
                TravelToMap(m_ctx, m_log, GbkFromQString(m_task.map.trimmed()));
            }
            missing = u"到达地图 "_s + m_task.map;
            return false;
        }
        WildBattleModel& model = *m_loops.wildModel;
        // A window opened again after the player closed it starts empty: the scene's list as the
        // client last had it, as the profile shows it when it comes (not after a travel, when the
        // record still holds the old scene's list until the new one arrives).
        if (std::exchange(m_refillMonsters, false) && !m_travelled &&
            !HasItems(ChoosableSlots(model.MonsterSlots()))) {
            const WildMonsterList monsters = m_ctx.wildMonsters.Get();
            for (std::size_t k = 0; k < monsters.size(); ++k)
                model.SetMonsterSlot(static_cast<int>(k),
                                     QStringFromGbk(WildMonsterSlotText(monsters[k])));
        }
        if (!HasItems(ChoosableSlots(model.MonsterSlots())) ||
            !HasItems(ChoosableSlots(model.SkillSlots()))) {
            missing = u"野怪和技能列表"_s;
            return false;
        }
        return true;
    }
    case plan::TaskKind::Temple:
        if (!m_bagListed || m_ctx.petBag.Get().count <= 0) {
            missing = u"宠物背包"_s;
            return false;
        }
        return true;
    case plan::TaskKind::Credit:
        return true;
    }
    return true;
}

void LoopStarter::StartWild() {
    WildBattleModel& model = *m_loops.wildModel;
    const int monster = ChooseSlot(ChoosableSlots(model.MonsterSlots()), m_task.monster);
    const int skill = ChooseSlot(ChoosableSlots(model.SkillSlots()), m_task.skill);
    if (monster < 0) {
        Fail(u"野怪列表中没有 "_s + m_task.monster);
        return;
    }
    if (skill < 0) {
        Fail(u"技能列表中没有 "_s + m_task.skill);
        return;
    }
    // As the player's choices: the view shows the model's choice.
    model.ChooseMonster(monster);
    model.ChooseSkill(skill);
    Click(*m_loops.wild);
}

void LoopStarter::StartTemple() {
    const int method = m_task.method;
    const FastMethod* fast = FastMethodAt(method);
    if (fast == nullptr) {
        Fail(u"没有这个代刷方式"_s);
        return;
    }
    const PetBag bag = m_ctx.petBag.Get();
    const int needed = fast->pets;
    if (bag.count < needed) {
        Fail(u"背包里只有 %1 只宠物，这个方式要 %2 只"_s.arg(bag.count).arg(needed));
        return;
    }
    if (!m_task.pet.trimmed().isEmpty()) {
        const int position = fast->levelledPet;
        const PetRecord pet = bag.Slot(position);
        const QString wanted = m_task.pet.trimmed();
        if (QStringFromGbk(pet.name) != wanted && QStringFromGbk(pet.number) != wanted) {
            Fail(u"宠物 %1 不在背包第 %2 位"_s.arg(wanted).arg(position));
            return;
        }
    }
    // As the player's choice: the window shows the model's method.
    m_loops.fastModel->ChooseMethod(method);
    Click(*m_loops.fast);
}

void LoopStarter::StartCredit() {
    if (m_task.project < 0 || m_task.project >= plan::kCreditProjects) {
        Fail(u"没有这个学分项目"_s);
        return;
    }
    m_loops.creditModel->ChooseProject(m_task.project);
    Click(*m_loops.credit);
}

void LoopStarter::Click(LoopController& loop) {
    loop.Runner().SetTaskConditions(m_end);
    m_clicking = true;
    loop.StartOrStop();
    m_clicking = false;
    if (!loop.State().IsRunning()) {
        loop.Runner().SetTaskConditions({});
        Fail(u"挂机没有开始"_s);
        return;
    }
    Q_EMIT started(m_task.kind, m_by);
}

void LoopStarter::Fail(const QString& reason) {
    m_poll.stop();
    Tell(reason, m_task.kind, m_by);
    Q_EMIT failed(reason, m_by);
}

void LoopStarter::Tell(const QString& reason, plan::TaskKind kind, StartFor by) {
    // The plan says it in its own words.
    if (by == StartFor::Plan)
        return;
    m_log.AppendLog(GbkFromQString(
        (kind == plan::TaskKind::Wild ? u"自动开始刷野失败："_s : u"自动开始挂机失败："_s) +
        reason));
}

} // namespace xy::play
