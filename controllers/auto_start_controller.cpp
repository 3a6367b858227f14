/*
 * Waits on a timer for the monster and skill lists, then makes the choice in the model and calls
 * the loop's controller. Begin() opens the window if needed and starts the timer; each tick either
 * waits on, gives up through Fail(), or settles the matter and stops the timer. The free functions
 * work on slot texts alone and hold the rules by which a player's word picks a slot.
 */
#include "auto_start_controller.h"

#include "controllers/wild_battle_controller.h"
#include "session/status_log.h"
#include "ui/wild_battle_window.h"
#include "ui/window_registry.h"
#include "util/gbk.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace xy::controllers {

// Only the end is cut, so an index into the result is the same slot in the model's list and can be
// given to the model as it is.
QStringList ChoosableSlots(QStringList slotTexts) {
    if (!slotTexts.isEmpty())
        slotTexts.removeLast();
    return slotTexts;
}

bool HasItems(const QStringList& texts) {
    return std::any_of(texts.begin(), texts.end(), [](const QString& t) { return !t.isEmpty(); });
}

int ChooseSlot(const QStringList& slotTexts, const QString& which) {
    const QString wanted = which.trimmed();
    if (wanted.isEmpty()) {
        for (int slot = 0; slot < slotTexts.size(); ++slot)
            if (!slotTexts[slot].isEmpty())
                return slot;
        return -1;
    }
    // A number is a position only, never searched for as text: "2" gives index 1 if that slot is
    // filled, while "0" or a position past the end gives -1.
    bool isNumber = false;
    const int position = wanted.toInt(&isNumber);
    if (isNumber)
        return position >= 1 && position <= slotTexts.size() && !slotTexts[position - 1].isEmpty()
                   ? position - 1
                   : -1;
    // The exact text goes first, or a longer name earlier in the list would win: with "AB" and
    // "A", asking for "A" gives 1, not 0.
    const int exact = static_cast<int>(slotTexts.indexOf(wanted));
    if (exact >= 0)
        return exact;
    for (int slot = 0; slot < slotTexts.size(); ++slot)
        if (slotTexts[slot].contains(wanted))
            return slot;
    return -1;
}

AutoStartController::AutoStartController(ui::WindowRegistry& windows,
                                         controllers::WildBattleController& wild, StatusLog& log,
                                         Choice choice, QObject* parent)
    : QObject(parent), m_windows(windows), m_wild(wild), m_log(log), m_choice(std::move(choice)) {
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &AutoStartController::Poll);
}

void AutoStartController::Begin() {
    if (m_windows.Main() == nullptr)
        return;
    // The button asks for the pet bag too, whose first pet's skills fill the skill list.
    if (m_windows.WildBattle() == nullptr || !m_windows.WildBattle()->isVisible())
        m_windows.PressToolButton(ui::WindowKind::WildBattle);
    m_waitedMs = 0;
    m_poll.start();
}

void AutoStartController::Poll() {
    // Time is counted in ticks, not read from a clock: 300 ticks of 200 ms reach the limit.
    m_waitedMs += kPollMs;
    if (m_windows.WildBattle() == nullptr) {
        Fail(u"刷野窗口已关闭"_s);
        return;
    }
    WildBattleModel& model = m_wild.Model();
    const QStringList monsters = ChoosableSlots(model.MonsterSlots());
    const QStringList skills = ChoosableSlots(model.SkillSlots());
    // The lists are looked at before the limit, so lists that arrive by the last tick still start
    // the loop.
    if (!HasItems(monsters) || !HasItems(skills)) {
        if (m_waitedMs >= kGiveUpMs)
            Fail(u"野怪或技能列表一分钟内没有到达"_s);
        return;
    }
    // From here the outcome is final: a name missing from filled lists fails at once and is not
    // tried again.
    m_poll.stop();
    const int monster = ChooseSlot(monsters, m_choice.monster);
    const int skill = ChooseSlot(skills, m_choice.skill);
    // Both slots are checked before the model is touched, so a failure leaves its choice as it
    // was.
    if (monster < 0) {
        Fail(u"野怪列表中没有 "_s + m_choice.monster);
        return;
    }
    if (skill < 0) {
        Fail(u"技能列表中没有 "_s + m_choice.skill);
        return;
    }
    // As the player's choices and click: the window shows the model's choice.
    model.ChooseMonster(monster);
    model.ChooseSkill(skill);
    m_wild.StartOrStop();
    Q_EMIT started();
}

void AutoStartController::Fail(const QString& reason) {
    // The closed window and the time limit come here with the timer still running; without this
    // each later tick would report the failure again.
    m_poll.stop();
    m_log.AppendLog(GbkFromQString(u"自动开始刷野失败："_s + reason));
    Q_EMIT failed(reason);
}

} // namespace xy::controllers
