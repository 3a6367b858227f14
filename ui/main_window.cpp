#include "main_window.h"

#include "avatar_slide.h"
#include "client_look.h"
#include "components.h"
#include "controls/cartoon_box.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QTimer>

#include <utility>

using namespace Qt::StringLiterals;

namespace xy::ui {

MainWindow::MainWindow(const QString& caption, PositionStore* positions, QWidget* parent)
    : ClientWindow(positions, {1, 2}, QSize(804, 400), parent) {
    setObjectName(u"MainWindow"_s);
    setWindowTitle(caption);

    // The status log is disabled so that the player cannot type in it; its text stays dark
    // enough to read.
    m_status = Place(new LogBox(this), u"状态"_s, QRect(0, 8, 488, 328));
    m_status->setEnabled(false);
    // Lines are only ever added by the client: nothing to undo, and no undo history to keep.
    m_status->setUndoRedoEnabled(false);
    // A box changed by anyone else is shown anew on the next line.
    connect(m_status->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!m_writingStatus)
            m_shownStatus.clear();
    });
    QPalette logPalette = m_status->palette();
    for (auto role : {QPalette::Text, QPalette::Base})
        logPalette.setColor(QPalette::Disabled, role, logPalette.color(QPalette::Active, role));
    m_status->setPalette(logPalette);

    auto* frame = AddGroupBox(this, u"分组框1"_s, QRect(489, -4, 303, 100));
    auto* onlineBox = AddGroupBox(frame, u"分组框2"_s, QRect(7, 7, 128, 40), u"在线时间"_s);
    m_onlineTime = AddLabel(onlineBox, u"标签1"_s, QRect(10, 20, 110, 16), u"待获取...."_s);
    auto* moneyBox = AddGroupBox(frame, u"分组框3"_s, QRect(136, 7, 159, 40), u"当前星野贝"_s);
    m_money = AddLabel(moneyBox, u"标签2"_s, QRect(10, 20, 141, 16), u"待获取...."_s);
    auto* activityBox = AddGroupBox(frame, u"分组框4"_s, QRect(7, 47, 288, 48), u"当前状态"_s);
    m_activity = AddLabel(activityBox, u"标签3"_s, QRect(8, 21, 272, 16), u"等待用户操作...."_s);

    m_avatar = Place(new CartoonBox(this), u"动画框"_s, QRect(496, 100, 296, 270));

    m_settings = AddButton(this, u"按钮6"_s, QRect(6, 344, 40, 24), u"设置"_s);
    m_settings->setVisible(false);
    connect(m_settings, &QPushButton::clicked, this, &MainWindow::settingsClicked);
    m_fast = AddButton(this, u"按钮5"_s, QRect(71, 344, 80, 24), u"急速刷级"_s);
    m_wild = AddButton(this, u"按钮4"_s, QRect(158, 344, 40, 24), u"刷野"_s);
    m_credit = AddButton(this, u"按钮2"_s, QRect(205, 344, 60, 24), u"刷学分"_s);
    m_petBag = AddButton(this, u"按钮3"_s, QRect(272, 344, 80, 24), u"宠物背包"_s);
    m_warehouse = AddButton(this, u"按钮8"_s, QRect(359, 344, 40, 24), u"仓库"_s);
    m_mapButton = AddButton(this, u"按钮1"_s, QRect(406, 344, 80, 24), u"打开地图"_s);
    m_trayButton = AddButton(this, u"按钮7"_s, QRect(773, 354, 16, 16), u"↘"_s);
    QFont bold = m_trayButton->font();
    bold.setBold(true);
    m_trayButton->setFont(bold);

    // No period at design time; the zone login sets 30000 ms.
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setObjectName(u"刷新时间"_s);

    connect(m_trayButton, &QPushButton::clicked, this, &MainWindow::SendToNotificationArea);

    m_toolsMenu = new QMenu(this);
    m_toolsMenu->setObjectName(u"工具菜单"_s);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &MainWindow::ShowToolsMenu);
}

QAction* MainWindow::AddToolAction(const QString& text, const QKeySequence& shortcut) {
    auto* action = m_toolsMenu->addAction(text);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    // The menu is not shown while the shortcut is pressed: the window carries the action too.
    addAction(action);
    return action;
}

void MainWindow::ShowToolsMenu(const QPoint& at) {
    if (!m_toolsMenu->isEmpty())
        m_toolsMenu->popup(mapToGlobal(at));
}

void MainWindow::AboutToBeDestroyed() {
    SavePosition();
    Q_EMIT endRequested(0);
}

void MainWindow::ShowActivity(const QString& text) {
    m_activity->setText(text);
}

void MainWindow::ShowMoney(const QString& money) {
    m_money->setText(money);
}

void MainWindow::ShowOnlineTime(const QString& onlineTime) {
    m_onlineTime->setText(onlineTime);
}

void MainWindow::ShowStatusLog(const QString& content) {
    // Most lines only add to the log: then only the new line is laid out and drawn, not every line
    // of the log again. A log that was cut, or a box changed by anyone else, is shown anew. (A line
    // break split between the two would be read as two.)
    const qsizetype shown = m_shownStatus.size();
    const bool added = shown > 0 && content.size() > shown && content.startsWith(m_shownStatus) &&
                       !(m_shownStatus.endsWith(u'\r') && content.at(shown) == u'\n');
    m_writingStatus = true;
    if (added) {
        m_status->AppendAtEnd(content.sliced(shown));
    } else {
        if (content != m_shownStatus || shown == 0)
            m_status->setPlainText(content);
        m_status->ShowEnd();
    }
    m_writingStatus = false;
    m_shownStatus = content;
}

void MainWindow::ShowAvatar(const std::array<QByteArray, 9>& layers) {
    ui::ShowAvatar(m_avatar, layers);
}

QString MainWindow::NotificationTip() const {
    const PlayerIdentity identity = m_identity ? m_identity() : PlayerIdentity{};
    return u"星野王国挂机助手\r\n"_s + identity.nickname + u"  ["_s + identity.accountNumber +
           u"]\r\n"_s + m_activity->text();
}

void MainWindow::SetIdentityProvider(std::function<PlayerIdentity()> provider) {
    m_identity = std::move(provider);
}

void MainWindow::SetNotificationAreaCheck(std::function<bool()> isAvailable) {
    m_trayAvailable = std::move(isAvailable);
}

void MainWindow::SendToNotificationArea() {
    const bool available =
        m_trayAvailable ? m_trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
    if (!available)
        return;
    if (!m_trayIcon) {
        m_trayIcon = new QSystemTrayIcon(ClientIcon(), this);
        m_trayIcon->setObjectName(u"NotificationIcon"_s);
        connect(m_trayIcon, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    OnNotificationIconActivated(reason);
                });
        // The right button opens the tools menu; the left click still restores the window.
        m_trayIcon->setContextMenu(m_toolsMenu);
    }
    hide();
    // The tip is taken once, when the icon is set.
    m_trayIcon->setToolTip(NotificationTip());
    m_trayIcon->show();
}

void MainWindow::OnNotificationIconActivated(int reason) {
    // Only a left click restores; a double click and the right button do nothing.
    if (reason != QSystemTrayIcon::Trigger)
        return;
    show();
    raise();
    activateWindow();
    m_trayIcon->hide();
}

} // namespace xy::ui
