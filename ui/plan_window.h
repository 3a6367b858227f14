#pragma once

// The window 计划: the day's plan as a queue, one row a task with its kind, choice, end, start,
// state (等待, 进行中, 已完成, 失败：reason) and next start; the buttons that add, edit, remove
// and move tasks (while the plan does not run), the daily repeat, and the start and stop of the
// plan. It shows the plan's model and hands every change over as the whole edited plan.

#include "plan/plan_model.h"
#include "ui/plan_task_dialog.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace xy::ui {

class PlanWindow : public QDialog {
    Q_OBJECT
public:
    explicit PlanWindow(QWidget* parent = nullptr);

    void ShowPlan(const plan::PlanModel& model);
    // The lists the task dialog offers; asked for with choicesWanted() before it opens.
    void SetChoices(const PlanChoices& choices);

    QTableWidget* Table() const { return m_table; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* EditButton() const { return m_edit; }
    QPushButton* RemoveButton() const { return m_remove; }
    QPushButton* UpButton() const { return m_up; }
    QPushButton* DownButton() const { return m_down; }
    QPushButton* StartButton() const { return m_start; }
    QComboBox* RepeatBox() const { return m_repeat; }
    QLabel* StateLabel() const { return m_state; }
    // The task dialog while it is open, else null.
    PlanTaskDialog* TaskDialog() const { return m_dialog; }

    enum Column { Kind, Choice, Until, Start, State, NextStart, Columns };

Q_SIGNALS:
    void planEdited(const xy::plan::Plan& plan);
    void startClicked();
    void stopClicked();
    void choicesWanted();

private:
    void OpenDialog(int row);
    void Remove();
    void Move(int by);
    int SelectedRow() const;
    void UpdateButtons();

    QTableWidget* m_table = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QPushButton* m_start = nullptr;
    QComboBox* m_repeat = nullptr;
    QLabel* m_state = nullptr;
    QPointer<PlanTaskDialog> m_dialog;
    PlanChoices m_choices;
    plan::Plan m_plan;
    bool m_running = false;
    int m_selectAfterShow = -1;
};

} // namespace xy::ui
