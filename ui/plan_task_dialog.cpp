/*
 * Builds the form for one plan task and converts between its controls and a plan::PlanTask.
 * SetTask writes a task into the controls and Task reads one back; the constructor ends by loading
 * a default task, so the form starts in a consistent state. List positions carry meaning here: the
 * index of the kind box is cast to and from plan::TaskKind and also picks the page, and the index
 * of the 直到 box picks an entry of kEnds. Reordering one of these lists means reordering its
 * counterpart.
 */
#include "plan_task_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace xy::ui {

namespace {

using EndKind = plan::TaskEnd::Kind;

// In the order of the 直到 list.
constexpr EndKind kEnds[] = {EndKind::None, EndKind::Battles, EndKind::Minutes, EndKind::Level,
                             EndKind::At};
constexpr int kEndCount = static_cast<int>(std::size(kEnds));

// The clamp maps a combo box's -1 (no current item) to the first entry, None. Index 2 gives
// Minutes.
EndKind EndAt(int index) {
    return kEnds[std::clamp(index, 0, kEndCount - 1)];
}

// The blank first item lets the player leave the choice open, and NoInsert keeps typed text from
// being added to the list on Enter. The box has no parent yet; the form layout it is added to
// gives it one.
QComboBox* EditableBox(const QStringList& items) {
    auto* box = new QComboBox;
    box->setEditable(true);
    box->addItem(QString());
    box->addItems(items);
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// A monster of the 刷野 list is kept by its name, which any map's list may show.
QString MonsterName(const QString& text) {
    // "013|火苗龙" has its bar at 3, so mid(4) gives "火苗龙". Text without a bar, such as a typed
    // position "1", is kept whole apart from the trimming.
    const qsizetype bar = text.indexOf(u'|');
    return (bar >= 0 ? text.mid(bar + 1) : text).trimmed();
}

} // namespace

PlanTaskDialog::PlanTaskDialog(const PlanChoices& choices, QWidget* parent) : QDialog(parent) {
    setObjectName(u"计划任务"_s);
    setWindowTitle(u"计划任务"_s);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    m_kind = new QComboBox;
    // The order must follow the values of plan::TaskKind, because the item index is cast to the
    // kind and back. The pages below are added in this same order.
    for (plan::TaskKind kind :
         {plan::TaskKind::Wild, plan::TaskKind::Temple, plan::TaskKind::Credit})
        m_kind->addItem(plan::KindText(kind));
    top->addRow(u"类型"_s, m_kind);
    layout->addLayout(top);

    m_pages = new QStackedWidget;
    auto* wild = new QWidget;
    auto* wildForm = new QFormLayout(wild);
    m_map = new QComboBox;
    m_map->setEditable(true);
    m_map->setInsertPolicy(QComboBox::NoInsert);
    // The item's data is an empty string, so choosing it makes Task() return an empty map number.
    m_map->addItem(u"不换地图"_s, QString());
    // The list shows number and name together, but the number alone is kept as item data, and that
    // is what a task stores.
    for (const auto& [number, name] : choices.maps)
        m_map->addItem(number + u' ' + name, number);
    wildForm->addRow(u"地图"_s, m_map);
    m_monster = EditableBox(choices.monsters);
    m_monster->setToolTip(u"列表中的位置（1 是第一只）或名字；空着选第一只"_s);
    wildForm->addRow(u"野怪"_s, m_monster);
    m_skill = EditableBox(choices.skills);
    m_skill->setToolTip(u"列表中的位置（1 是第一个）或名字；空着选第一个"_s);
    wildForm->addRow(u"技能"_s, m_skill);
    m_pages->addWidget(wild);

    auto* temple = new QWidget;
    auto* templeForm = new QFormLayout(temple);
    m_method = new QComboBox;
    for (int i = 0; i < plan::kTempleMethods; ++i)
        m_method->addItem(plan::TempleMethodName(i));
    templeForm->addRow(u"方式"_s, m_method);
    m_pet = EditableBox(choices.pets);
    m_pet->setToolTip(u"要升级的宠物；空着不检查"_s);
    templeForm->addRow(u"宠物"_s, m_pet);
    m_pages->addWidget(temple);

    auto* credit = new QWidget;
    auto* creditForm = new QFormLayout(credit);
    m_project = new QComboBox;
    for (int i = 0; i < plan::kCreditProjects; ++i)
        m_project->addItem(plan::CreditProjectName(i));
    creditForm->addRow(u"项目"_s, m_project);
    m_pages->addWidget(credit);
    layout->addWidget(m_pages);

    auto* bottom = new QFormLayout;
    m_until = new QComboBox;
    // These texts pair with kEnds by position: 次数 at index 1 stands for Battles, 到时间 at index 4
    // for At.
    m_until->addItems({u"不限"_s, u"次数"_s, u"分钟"_s, u"第一只宠物等级"_s, u"到时间"_s});
    m_untilCount = new QSpinBox;
    m_untilCount->setRange(1, 100000);
    m_untilAt = new QTimeEdit;
    m_untilAt->setDisplayFormat(u"HH:mm"_s);
    auto* untilRow = new QHBoxLayout;
    untilRow->addWidget(m_until);
    untilRow->addWidget(m_untilCount);
    untilRow->addWidget(m_untilAt);
    bottom->addRow(u"直到"_s, untilRow);
    m_start = new QComboBox;
    m_start->addItems({u"上一项结束后"_s, u"不早于"_s});
    m_startAt = new QTimeEdit;
    m_startAt->setDisplayFormat(u"HH:mm"_s);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(m_start);
    startRow->addWidget(m_startAt);
    bottom->addRow(u"开始"_s, startRow);
    layout->addLayout(bottom);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_buttons->button(QDialogButtonBox::Ok)->setText(u"确定"_s);
    m_buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    layout->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &PlanTaskDialog::ShowKind);
    connect(m_until, &QComboBox::currentIndexChanged, this, &PlanTaskDialog::ShowEnd);
    connect(m_start, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_startAt->setEnabled(index == 1); });
    // Runs last because it needs all the controls and connections above. It also sets which of the
    // count and time fields are enabled, which no signal has done so far.
    SetTask({});
}

QPushButton* PlanTaskDialog::OkButton() const {
    return m_buttons->button(QDialogButtonBox::Ok);
}

void PlanTaskDialog::ShowKind(int index) {
    m_pages->setCurrentIndex(index);
}

// Enables the one field that the chosen end uses: the count for battles, minutes and level, the
// time for At, and neither for None.
void PlanTaskDialog::ShowEnd(int index) {
    const EndKind kind = EndAt(index);
    m_untilCount->setEnabled(kind == EndKind::Battles || kind == EndKind::Minutes ||
                             kind == EndKind::Level);
    m_untilAt->setEnabled(kind == EndKind::At);
}

void PlanTaskDialog::SetTask(const plan::PlanTask& task) {
    m_kind->setCurrentIndex(static_cast<int>(task.kind));
    // Called directly because setCurrentIndex emits no signal when the index stays the same.
    ShowKind(static_cast<int>(task.kind));
    // A map number missing from the list is shown as plain text instead. Task() can still read it
    // back from the leading digits.
    const int map = m_map->findData(task.map);
    if (map >= 0)
        m_map->setCurrentIndex(map);
    else
        m_map->setEditText(task.map);
    m_monster->setEditText(task.monster);
    m_skill->setEditText(task.skill);
    // An index outside the list is moved to the nearest valid one, so the box always has a method
    // selected.
    m_method->setCurrentIndex(std::clamp(task.method, 0, plan::kTempleMethods - 1));
    m_pet->setEditText(task.pet);
    m_project->setCurrentIndex(std::clamp(task.project, 0, plan::kCreditProjects - 1));
    for (int i = 0; i < kEndCount; ++i)
        if (kEnds[i] == task.until.kind)
            m_until->setCurrentIndex(i);
    ShowEnd(m_until->currentIndex());
    // A count below 1, as a task without a count may have, shows as 1. The spin box itself caps
    // larger values at 100000.
    m_untilCount->setValue(std::max(1, task.until.count));
    // 23:00 is only a proposal for a task that has no end time; Task() returns it only if the end
    // is set to 到时间.
    m_untilAt->setTime(task.until.at.isValid() ? task.until.at : QTime(23, 0));
    // An empty start.at means the task follows the previous one; a value means it starts no
    // earlier than that time. The time field is enabled by hand below, since an unchanged index
    // emits no signal.
    m_start->setCurrentIndex(task.start.at ? 1 : 0);
    m_startAt->setTime(task.start.at ? *task.start.at : QTime(8, 0));
    m_startAt->setEnabled(task.start.at.has_value());
}

// Starts from a default task and fills in only the fields of the chosen kind, so leftovers on the
// hidden pages never reach the result.
plan::PlanTask PlanTaskDialog::Task() const {
    plan::PlanTask task;
    task.kind = static_cast<plan::TaskKind>(m_kind->currentIndex());
    switch (task.kind) {
    case plan::TaskKind::Wild: {
        // An item of the list, or a number typed in.
        const QString text = m_map->currentText().trimmed();
        // Searches by the text shown and not by currentIndex(), which can still point to an
        // earlier item after the player has typed something else.
        const int item = m_map->findText(text);
        if (item >= 0) {
            task.map = m_map->itemData(item).toString();
        } else {
            // Only digits at the very start count: "12 abc" gives "12", while "abc 12" gives an
            // empty string, the same as 不换地图.
            const QRegularExpressionMatch number = QRegularExpression(u"^\\d+"_s).match(text);
            task.map = number.hasMatch() ? number.captured() : QString();
        }
        task.monster = MonsterName(m_monster->currentText());
        task.skill = m_skill->currentText().trimmed();
        break;
    }
    case plan::TaskKind::Temple:
        task.method = m_method->currentIndex();
        task.pet = m_pet->currentText().trimmed();
        break;
    case plan::TaskKind::Credit:
        task.project = m_project->currentIndex();
        break;
    }
    task.until.kind = EndAt(m_until->currentIndex());
    // Rebuilding the time from hour and minute drops any seconds, which the HH:mm field does not
    // show: 23:00:45 becomes 23:00:00. The start time below is treated the same way.
    if (task.until.kind == EndKind::At)
        task.until.at = QTime(m_untilAt->time().hour(), m_untilAt->time().minute());
    else if (task.until.kind != EndKind::None)
        task.until.count = m_untilCount->value();
    if (m_start->currentIndex() == 1)
        task.start.at = QTime(m_startAt->time().hour(), m_startAt->time().minute());
    return task;
}

} // namespace xy::ui
