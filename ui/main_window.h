#pragma once

// The main window: status log, online time, money, current activity, avatar, the
// buttons that open every tool and the timer 刷新时间; and its behaviour of
// A close writes 1.ini and 2.ini and ends the program; the button "↘" sends the window
// to the notification area, from which a left click on the icon brings it back.

#include "client_window.h"
#include "controls/log_box.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>

class QAction;
class QKeySequence;
class QLabel;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTimer;

namespace xy::ui {

class CartoonBox;

// Who is playing, for the notification icon's tip.
struct PlayerIdentity {
    QString nickname;
    QString accountNumber;
};

class MainWindow : public ClientWindow {
    Q_OBJECT
public:
    MainWindow(const QString& caption, PositionStore* positions, QWidget* parent = nullptr);

    QPlainTextEdit* StatusLog() const { return m_status; }       // 状态
    QLabel* OnlineTimeLabel() const { return m_onlineTime; }     // 标签1
    QLabel* MoneyLabel() const { return m_money; }               // 标签2
    QLabel* ActivityLabel() const { return m_activity; }         // 标签3
    CartoonBox* Avatar() const { return m_avatar; }              // 动画框
    QPushButton* MapButton() const { return m_mapButton; }       // 按钮1 "打开地图"
    QPushButton* CreditButton() const { return m_credit; }       // 按钮2 "刷学分"
    QPushButton* PetBagButton() const { return m_petBag; }       // 按钮3 "宠物背包"
    QPushButton* WildBattleButton() const { return m_wild; }     // 按钮4 "刷野"
    QPushButton* FastLevellingButton() const { return m_fast; }  // 按钮5 "急速刷级"
    QPushButton* SettingsButton() const { return m_settings; }   // 按钮6 "设置" (not visible)
    QPushButton* TrayButton() const { return m_trayButton; }     // 按钮7 "↘"
    QPushButton* WarehouseButton() const { return m_warehouse; } // 按钮8 "仓库"
    QTimer* RefreshTimer() const { return m_refreshTimer; }      // 刷新时间

    // 标签3: what the client is doing ("等待用户操作....", "正在刷学分中...." …).
    void ShowActivity(const QString& text);
    void ShowMoney(const QString& money);           // 标签2
    void ShowOnlineTime(const QString& onlineTime); // 标签1
    // The status log's whole text, scrolled to its end.
    void ShowStatusLog(const QString& content);
    // The avatar's nine layers (PNG bytes), bottom first.
    void ShowAvatar(const std::array<QByteArray, 9>& layers);

    // The button "↘": hide the window and show the notification icon with the tip
    // text. Where the desktop has no notification area the window stays shown, so that it never
    // disappears for good.
    void SendToNotificationArea();
    // "星野王国挂机助手\r\n" + nickname + "  [" + account number + "]\r\n" + the text of 标签3.
    QString NotificationTip() const;
    // The icon while the window is in the notification area; null before the first use.
    QSystemTrayIcon* NotificationIcon() const { return m_trayIcon; }

    void SetIdentityProvider(std::function<PlayerIdentity()> provider);

    // The tools menu (statistics, packet log, options …): the main window's context menu and the
    // notification icon's menu, so the designed layout stays as it is. Each feature adds its own
    // entry; its shortcut works while the main window is active.
    QAction* AddToolAction(const QString& text, const QKeySequence& shortcut);
    QMenu* ToolsMenu() const { return m_toolsMenu; }

    // Replaces QSystemTrayIcon::isSystemTrayAvailable (tests).
    void SetNotificationAreaCheck(std::function<bool()> isAvailable);

Q_SIGNALS:
    // The player closed the window: the program ends with this exit code (0). There is no
    // confirmation.
    void endRequested(int exitCode);
    // The hidden button 按钮6 "设置".
    void settingsClicked();

protected:
    // The player closed the window: write 1.ini and 2.ini, then ask for the program's end.
    void AboutToBeDestroyed() override;

private:
    void OnNotificationIconActivated(int reason);
    void ShowToolsMenu(const QPoint& at);

    LogBox* m_status = nullptr;
    // The status log's text as last shown; empty once anyone else has changed the box.
    QString m_shownStatus;
    bool m_writingStatus = false;
    QLabel* m_onlineTime = nullptr;
    QLabel* m_money = nullptr;
    QLabel* m_activity = nullptr;
    CartoonBox* m_avatar = nullptr;
    QPushButton* m_settings = nullptr;
    QPushButton* m_fast = nullptr;
    QPushButton* m_wild = nullptr;
    QPushButton* m_credit = nullptr;
    QPushButton* m_petBag = nullptr;
    QPushButton* m_warehouse = nullptr;
    QPushButton* m_mapButton = nullptr;
    QPushButton* m_trayButton = nullptr;
    QTimer* m_refreshTimer = nullptr;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QMenu* m_toolsMenu = nullptr;
    std::function<PlayerIdentity()> m_identity;
    std::function<bool()> m_trayAvailable;
};

} // namespace xy::ui
