#pragma once

// The dialog of one plan task (添加 and 编辑 of the window 计划): the kind, the choice with the
// real lists (the maps of the map window, the monsters and skills once the 刷野 window has
// listed them, the pets of the bag), the end and the start. 确定 hands the task over with
// accepted(); the window stays open meanwhile (the dialog is not modal to the program).

#include "plan/plan_task.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>

class QComboBox;
class QDialogButtonBox;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTimeEdit;

namespace xy::ui {

struct PlanChoices {
    QList<QPair<QString, QString>> maps; // number, name
    QStringList monsters;                // as the 刷野 list shows them: "013|火苗龙"
    QStringList skills;
    QStringList pets;
};

class PlanTaskDialog : public QDialog {
    Q_OBJECT
public:
    PlanTaskDialog(const PlanChoices& choices, QWidget* parent = nullptr);

    void SetTask(const plan::PlanTask& task);
    // What the controls show.
    plan::PlanTask Task() const;

    QComboBox* KindBox() const { return m_kind; }
    QComboBox* MapBox() const { return m_map; }
    QComboBox* MonsterBox() const { return m_monster; }
    QComboBox* SkillBox() const { return m_skill; }
    QComboBox* MethodBox() const { return m_method; }
    QComboBox* PetBox() const { return m_pet; }
    QComboBox* ProjectBox() const { return m_project; }
    QComboBox* UntilBox() const { return m_until; }
    QSpinBox* UntilCountBox() const { return m_untilCount; }
    QTimeEdit* UntilAtBox() const { return m_untilAt; }
    QComboBox* StartBox() const { return m_start; }
    QTimeEdit* StartAtBox() const { return m_startAt; }
    QPushButton* OkButton() const;

private:
    void ShowKind(int index);
    void ShowEnd(int index);

    QComboBox* m_kind = nullptr;
    QStackedWidget* m_pages = nullptr;
    QComboBox* m_map = nullptr;
    QComboBox* m_monster = nullptr;
    QComboBox* m_skill = nullptr;
    QComboBox* m_method = nullptr;
    QComboBox* m_pet = nullptr;
    QComboBox* m_project = nullptr;
    QComboBox* m_until = nullptr;
    QSpinBox* m_untilCount = nullptr;
    QTimeEdit* m_untilAt = nullptr;
    QComboBox* m_start = nullptr;
    QTimeEdit* m_startAt = nullptr;
    QDialogButtonBox* m_buttons = nullptr;
};

} // namespace xy::ui
