/*
 * Shows the plan as a table and turns the player's clicks into signals. ShowPlan copies the plan
 * and its running state into m_plan and m_running; each edit then changes a copy of m_plan and
 * emits it with planEdited, leaving m_plan itself alone. An edit therefore becomes visible only
 * when ShowPlan is called again with the changed model. m_selectAfterShow carries the row to
 * select across that round trip.
 */
#include "plan_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace xy::ui {

namespace {

QString PhaseText(plan::PlanModel::Phase phase) {
    switch (phase) {
    case plan::PlanModel::Phase::Stopped:
        return u"计划未运行"_s;
    case plan::PlanModel::Phase::Waiting:
        return u"计划等待下一项"_s;
    case plan::PlanModel::Phase::Running:
        return u"计划运行中"_s;
    case plan::PlanModel::Phase::Paused:
        return u"计划已暂停（手动操作了挂机），点“开始计划”继续"_s;
    case plan::PlanModel::Phase::Finished:
        return u"计划已结束"_s;
    }
    // Reached only by a value that is none of the enumerators; there is no default case, so
    // compilers can warn when a new phase is not handled.
    return {};
}

} // namespace

PlanWindow::PlanWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(u"计划"_s);
    setWindowTitle(u"计划"_s);
    auto* layout = new QVBoxLayout(this);
    m_table = new QTableWidget(0, Columns);
    m_table->setHorizontalHeaderLabels(
        {u"类型"_s, u"选择"_s, u"直到"_s, u"开始"_s, u"状态"_s, u"下次开始"_s});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->setVisible(true);
    m_table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_table);

    auto* edits = new QHBoxLayout;
    m_add = new QPushButton(u"添加"_s);
    m_edit = new QPushButton(u"编辑"_s);
    m_remove = new QPushButton(u"删除"_s);
    m_up = new QPushButton(u"上移"_s);
    m_down = new QPushButton(u"下移"_s);
    for (QPushButton* button : {m_add, m_edit, m_remove, m_up, m_down})
        edits->addWidget(button);
    edits->addStretch();
    layout->addLayout(edits);

    auto* run = new QHBoxLayout;
    m_repeat = new QComboBox;
    m_repeat->addItems({u"每天重复"_s, u"只运行一次"_s});
    m_start = new QPushButton(u"开始计划"_s);
    m_state = new QLabel;
    run->addWidget(m_repeat);
    run->addWidget(m_start);
    run->addWidget(m_state, 1);
    layout->addLayout(run);
    resize(720, 320);

    // Row -1 asks for a new task, which is appended at the end.
    connect(m_add, &QPushButton::clicked, this, [this] { OpenDialog(-1); });
    connect(m_edit, &QPushButton::clicked, this, [this] { OpenDialog(SelectedRow()); });
    // A double click does not pass through the 编辑 button, so its disabled state does not stop it;
    // OpenDialog checks m_running itself.
    connect(m_table, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { OpenDialog(row); });
    connect(m_remove, &QPushButton::clicked, this, &PlanWindow::Remove);
    connect(m_up, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { Move(+1); });
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &PlanWindow::UpdateButtons);
    // activated fires only when the player picks an item, so the setCurrentIndex in ShowPlan does
    // not come back as an edit. Picking the current item again leaves the plan equal and emits
    // nothing.
    connect(m_repeat, &QComboBox::activated, this, [this](int index) {
        plan::Plan edited = m_plan;
        edited.repeat = index == 0 ? plan::Repeat::Daily : plan::Repeat::Once;
        if (edited != m_plan)
            Q_EMIT planEdited(edited);
    });
    // The click only asks. The button's text and m_running change with the next ShowPlan.
    connect(m_start, &QPushButton::clicked, this, [this] {
        if (m_running)
            Q_EMIT stopClicked();
        else
            Q_EMIT startClicked();
    });
    UpdateButtons();
}

void PlanWindow::ShowPlan(const plan::PlanModel& model) {
    // Read before the rows change. A row left by an edit wins over the current selection and is
    // used once, so later refreshes keep whatever the player has selected.
    const int selected = m_selectAfterShow >= 0 ? m_selectAfterShow : SelectedRow();
    m_selectAfterShow = -1;
    m_plan = model.GetPlan();
    const plan::PlanModel::Phase phase = model.CurrentPhase();
    // Paused and Finished count as not running: the plan can be edited and the button offers 开始计划.
    m_running =
        phase == plan::PlanModel::Phase::Waiting || phase == plan::PlanModel::Phase::Running;
    m_table->setRowCount(static_cast<int>(m_plan.tasks.size()));
    for (int row = 0; row < m_plan.tasks.size(); ++row) {
        const plan::PlanTask& task = m_plan.tasks[row];
        const plan::TaskStatus status = model.Status(row);
        const bool current = row == model.Current() && phase != plan::PlanModel::Phase::Stopped;
        // The cells must stand in the order of the enum Column, which also matches the header
        // texts.
        const QString cells[Columns] = {
            plan::KindText(task.kind),
            plan::ChoiceText(task),
            plan::EndText(task.until),
            plan::StartText(task.start),
            plan::PlanModel::StateText(status),
            status.nextStart.isValid() ? status.nextStart.toString(u"MM-dd HH:mm"_s) : QString(),
        };
        for (int column = 0; column < Columns; ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            QFont font = item->font();
            font.setBold(current);
            item->setFont(font);
            // The table takes ownership of the item and deletes the one it replaces.
            m_table->setItem(row, column, item);
        }
    }
    m_table->resizeColumnsToContents();
    if (selected >= 0 && selected < m_table->rowCount())
        m_table->selectRow(selected);
    m_repeat->setCurrentIndex(m_plan.repeat == plan::Repeat::Daily ? 0 : 1);
    m_start->setText(m_running ? u"停止计划"_s : u"开始计划"_s);
    // Problems take the place of the phase text, one on each line.
    m_state->setText(model.Problems().isEmpty() ? PhaseText(phase) : model.Problems().join(u'\n'));
    // Needed even when the selection stays put, since m_running or the number of rows may have
    // changed.
    UpdateButtons();
}

void PlanWindow::SetChoices(const PlanChoices& choices) {
    m_choices = choices;
}

int PlanWindow::SelectedRow() const {
    const QList<QTableWidgetSelectionRange> ranges = m_table->selectedRanges();
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

// Moving depends on the row's place: with three rows, row 0 cannot go up and row 2 cannot go down.
// While the plan runs, every control set here is disabled.
void PlanWindow::UpdateButtons() {
    const int row = SelectedRow();
    const bool editable = !m_running;
    m_add->setEnabled(editable);
    m_edit->setEnabled(editable && row >= 0);
    m_remove->setEnabled(editable && row >= 0);
    m_up->setEnabled(editable && row > 0);
    m_down->setEnabled(editable && row >= 0 && row + 1 < m_table->rowCount());
    m_repeat->setEnabled(editable);
    const QString why = editable ? QString() : u"停止计划后才能修改"_s;
    for (QWidget* widget : {static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_edit),
                            static_cast<QWidget*>(m_remove)})
        widget->setToolTip(why);
}

void PlanWindow::OpenDialog(int row) {
    if (m_running || row >= m_plan.tasks.size())
        return;
    // Only one task dialog is kept open at a time.
    if (m_dialog)
        m_dialog->close();
    // Emitted before the dialog is built, so that a directly connected receiver can refresh
    // m_choices through SetChoices; the dialog fills its lists only in its constructor.
    Q_EMIT choicesWanted();
    m_dialog = new PlanTaskDialog(m_choices, this);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (row >= 0)
        m_dialog->SetTask(m_plan.tasks[row]);
    connect(m_dialog, &QDialog::accepted, this, [this, row] {
        plan::Plan edited = m_plan;
        const plan::PlanTask task = m_dialog->Task();
        if (row >= 0) {
            edited.tasks[row] = task;
            m_selectAfterShow = row;
        } else {
            edited.tasks.append(task);
            m_selectAfterShow = static_cast<int>(edited.tasks.size()) - 1;
        }
        // The row to select is set before the signal, because a receiver may call ShowPlan while
        // the signal is still being delivered.
        Q_EMIT planEdited(edited);
    });
    // open() returns at once; the result arrives through the accepted handler above.
    m_dialog->open();
}

void PlanWindow::Remove() {
    const int row = SelectedRow();
    if (m_running || row < 0 || row >= m_plan.tasks.size())
        return;
    plan::Plan edited = m_plan;
    edited.tasks.removeAt(row);
    // Selects the row that moves up into the gap, or the new last one: removing row 2 of 3 selects
    // row 1. Removing the only task gives -1, which means no row is pending.
    m_selectAfterShow = std::min(row, static_cast<int>(edited.tasks.size()) - 1);
    Q_EMIT planEdited(edited);
}

void PlanWindow::Move(int by) {
    const int row = SelectedRow();
    const int to = row + by;
    // The test on row is needed beside the one on to: with nothing selected, row is -1 and moving
    // down would give a valid-looking target of 0.
    if (m_running || row < 0 || to < 0 || to >= m_plan.tasks.size())
        return;
    plan::Plan edited = m_plan;
    edited.tasks.move(row, to);
    m_selectAfterShow = to;
    Q_EMIT planEdited(edited);
}

} // namespace xy::ui
