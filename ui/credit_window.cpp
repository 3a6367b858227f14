/*
 * Builds the credit farming window at fixed coordinates and afterwards only mirrors the state it
 * is handed. A click in the project list or on the start button leaves as a signal, and the Show
 * and Set methods bring results back into the widgets. The flag kept by SetRunning drives both the
 * button's caption and the answer to a close request.
 */
#include "credit_window.h"

#include "captions.h"
#include "components.h"
#include "controls/item_list.h"
#include "plan/plan_task.h"

#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace xy::ui {

namespace {

// The projects as the plan names them, then the blank fourth slot.
QStringList ProjectItems() {
    QStringList items;
    for (int project = 0; project < plan::kCreditProjects; ++project)
        items << plan::CreditProjectName(project);
    items << QString();
    return items;
}

} // namespace

CreditWindow::CreditWindow(PositionStore* positions, QWidget* parent)
    : ClientWindow(positions, {7, 8}, QSize(500, 346), parent) {
    setObjectName(u"CreditWindow"_s);
    setWindowTitle(u"刷学分"_s);
    // A close that goes through deletes the window, while a hidden one lives on with its contents.
    setAttribute(Qt::WA_DeleteOnClose);
    // 7.ini and 8.ini are written on close requests, not when the window goes away.
    SetSavesPositionWhenDestroyed(false);

    auto* frame = AddGroupBox(this, u"分组框4"_s, QRect(0, -5, 496, 333));
    auto* projects = AddGroupBox(frame, u"分组框9"_s, QRect(8, 8, 232, 136), u"推荐刷学分"_s);
    m_projects =
        Place(new ItemList(ProjectItems(), projects), u"组件_列表_学分"_s, QRect(16, 23, 192, 89));

    auto* totals = AddGroupBox(frame, u"分组框36"_s, QRect(248, 8, 208, 136), u"累计奖励"_s);
    AddLabel(totals, u"标签9"_s, QRect(11, 32, 61, 16), u"星野贝："_s);
    m_money = AddLabel(totals, u"累计_星野贝"_s, QRect(72, 34, 112, 18));
    AddLabel(totals, u"标签8"_s, QRect(27, 54, 45, 16), u"学分："_s);
    m_credits = AddLabel(totals, u"累计_学分"_s, QRect(72, 53, 112, 18));
    AddLabel(totals, u"标签32"_s, QRect(19, 71, 53, 16), u"体能："_s);
    m_stamina = AddLabel(totals, u"累计_体能"_s, QRect(72, 72, 112, 18));
    AddLabel(totals, u"标签33"_s, QRect(19, 90, 53, 16), u"智慧："_s);
    m_wisdom = AddLabel(totals, u"累计_智慧"_s, QRect(72, 91, 112, 18));
    AddLabel(totals, u"标签34"_s, QRect(27, 109, 45, 16), u"魅力："_s);
    m_charm = AddLabel(totals, u"累计_魅力"_s, QRect(72, 110, 112, 18));

    m_start = AddButton(frame, u"按钮4"_s, QRect(160, 192, 176, 32), captions::Start3());
    m_progress = Place(new QProgressBar(frame), u"进度条1"_s, QRect(32, 256, 431, 13));
    // Holds only until SetRoundsPerCycle replaces the maximum.
    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    connect(m_projects, &ItemList::currentSlotChanged, this, &CreditWindow::projectChosen);
    connect(m_start, &QPushButton::clicked, this, &CreditWindow::startClicked);
}

// A negative slot leaves the list as it is, and a slot that is already current is not set again.
void CreditWindow::ShowProject(int slot) {
    if (slot >= 0 && slot != m_projects->CurrentSlot())
        m_projects->SetCurrentSlot(slot);
}

void CreditWindow::SetRoundsPerCycle(int rounds) {
    m_progress->setMaximum(rounds);
}

// Qt ignores a value outside the bar's range, so the cycle's rounds must be set first. With a
// maximum of 20, round 5 fills a quarter of the bar.
void CreditWindow::ShowRound(int round) {
    m_progress->setValue(round);
}

void CreditWindow::ShowTotals(const AwardAmounts& totals) {
    m_money->setText(QString::number(totals.money));
    m_credits->setText(QString::number(totals.credits));
    m_stamina->setText(QString::number(totals.stamina));
    m_wisdom->setText(QString::number(totals.intellect));
    m_charm->setText(QString::number(totals.charm));
}

void CreditWindow::SetRunning(bool running) {
    m_running = running;
    m_start->setText(running ? captions::Stop3() : captions::Start3());
}

// The position is saved before the branch, so hiding stores it too. Returning false while farming
// runs keeps the window, its totals and its progress alive.
bool CreditWindow::CloseRequested() {
    SavePosition();
    if (m_running) {
        hide();
        return false;
    }
    return true;
}

} // namespace xy::ui
