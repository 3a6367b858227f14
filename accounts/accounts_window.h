#pragma once

// The accounts window "账号": the listed working folders with what each client reports, the
// buttons that start a client or tell it what to do, the sums over all accounts and the plot of
// their experience per hour. Closing it while clients it started still run asks whether to end
// them; the window closes once they have.

#include "control/control_protocol.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

namespace xy::accounts {

class AccountsController;
class ChartPanel;
struct AccountRow;

class AccountsWindow : public QWidget {
    Q_OBJECT
public:
    // The controller must outlive the window.
    explicit AccountsWindow(AccountsController* controller, QWidget* parent = nullptr);

    QTableView* Table() const { return m_table; }
    ChartPanel* Chart() const { return m_chartPanel; }
    void ShowChart(bool shown);
    // The selected row's folder; empty when none.
    QString SelectedFolder() const;
    void SelectFolder(const QString& folder);

    // Replace the folder choosers of "添加文件夹" and of "批量添加" (tests).
    void SetFolderChooser(std::function<QString(QWidget*)> chooser);
    void SetParentFolderChooser(std::function<QString(QWidget*)> chooser);

Q_SIGNALS:
    // The window has closed (after the clients it started have ended, when they were to).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* AddButton(const char* objectName, const QString& caption);
    void AddFolder();
    // "批量添加": every folder under the one chosen.
    void AddFoldersUnder();
    void RemoveFolder();
    void LaunchSelected();
    void LaunchAll();
    // "结束" asks first: the client ends as its closed main window would end it.
    void QuitSelected();
    void SendToSelected(control::RequestKind kind);
    void OnRequestFinished(const QString& folder, control::RequestKind kind, bool ok,
                           const QString& reason);
    void UpdateButtons();
    void UpdateSums();
    void UpdateChart();
    void ShowMessage(const QString& text, bool problem);
    // "复制计划": the selected account's plan to the accounts ticked in a small dialog.
    void OpenCopyPlan();

    AccountsController* m_controller;
    QTableView* m_table;
    QPushButton* m_add;
    QPushButton* m_addUnder;
    QPushButton* m_remove;
    QPushButton* m_launch;
    QPushButton* m_launchAll;
    QCheckBox* m_startWild;
    QPushButton* m_wild;
    QPushButton* m_stop;
    QPushButton* m_show;
    QPushButton* m_quit;
    QPushButton* m_chartButton;
    QPushButton* m_copyPlan = nullptr;
    QLabel* m_sums;
    QLabel* m_message;
    ChartPanel* m_chartPanel;
    std::function<QString(QWidget*)> m_chooseFolder;
    std::function<QString(QWidget*)> m_chooseParent;
    bool m_ending = false; // ending the started clients before closing
    bool m_mayClose = false;
};

} // namespace xy::accounts
