#pragma once

// The credit window "刷学分": the three credit projects, the running totals, the
// start button 按钮4 and the progress bar. Every close request writes 7.ini and 8.ini; while
// farming runs (按钮4 reads "停   止") the window hides instead of closing.

#include "client_window.h"

#include "game/award_amounts.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace xy::ui {

class ItemList;

class CreditWindow : public ClientWindow {
    Q_OBJECT
public:
    explicit CreditWindow(PositionStore* positions, QWidget* parent = nullptr);

    ItemList* ProjectList() const { return m_projects; } // 组件_列表_学分
    QPushButton* StartButton() const { return m_start; } // 按钮4

    // The model's project shown as the chosen slot (after a click, or a start made without one).
    void ShowProject(int slot);
    // Farming: the stop caption, and a close request hides the window; else the start caption.
    void SetRunning(bool running);
    // The progress bar counts the rounds of a cycle.
    void SetRoundsPerCycle(int rounds);
    void ShowRound(int round);
    void ShowTotals(const AwardAmounts& totals);

    QProgressBar* Progress() const { return m_progress; } // 进度条1
    QLabel* TotalMoney() const { return m_money; }        // 累计_星野贝
    QLabel* TotalCredits() const { return m_credits; }    // 累计_学分
    QLabel* TotalStamina() const { return m_stamina; }    // 累计_体能
    QLabel* TotalWisdom() const { return m_wisdom; }      // 累计_智慧
    QLabel* TotalCharm() const { return m_charm; }        // 累计_魅力

Q_SIGNALS:
    void projectChosen(int slot);
    // The button 按钮4: start or stop.
    void startClicked();

protected:
    bool CloseRequested() override;

private:
    bool m_running = false;
    ItemList* m_projects = nullptr;
    QPushButton* m_start = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_money = nullptr;
    QLabel* m_credits = nullptr;
    QLabel* m_stamina = nullptr;
    QLabel* m_wisdom = nullptr;
    QLabel* m_charm = nullptr;
};

} // namespace xy::ui
