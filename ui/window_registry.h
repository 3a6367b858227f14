#pragma once

// The client's eight windows and their shared behaviour: the sign-in window and the
// main window, and the six tool windows that the main window's buttons open, hide and show
// again. Only one instance of each window exists at a time; a window exists from the moment it
// is opened until a close request is granted (or the program ends).
//
// The windows' operations hang on the signals: windowCreated is each window's created event
// (its saved position is already restored), windowAboutToBeDestroyed its last moment, and
// toolButtonHandled follows every open-or-toggle of a main window button so that the pet bag and
// the warehouse can add their requests (the pet bag list, the stored pets).

#include "main_window.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace xy::ui {

class ClientWindow;
class CreditWindow;
class FastLevellingWindow;
class MapWindow;
class PetBagWindow;
class PositionStore;
class SignInWindow;
class WarehouseWindow;
class WildBattleWindow;

enum class WindowKind { SignIn, Main, Map, PetBag, Credit, Warehouse, WildBattle, FastLevelling };

class WindowRegistry : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The caption of the sign-in and main windows before login (setting "caption").
        QString caption;
        // The settings files; null keeps no positions (screenshots, layout tests).
        PositionStore* positions = nullptr;
        // Whether the sign-in window shows in this process; the client leaves that to the
        // sign-in helper, which shows it for it.
        bool showSignIn = true;
    };

    explicit WindowRegistry(Options options, QObject* parent = nullptr);
    // Destroys the windows that still exist, tool windows first; their positions are written
    // as when the program ends.
    ~WindowRegistry() override;

    // Opens the window (created event, then shown); an existing window is returned as it is.
    SignInWindow* OpenSignInWindow();
    MainWindow* OpenMainWindow();

    // Opens a tool window that does not exist, shown or hidden; an existing one is left as it
    // is. Returns the window.
    ClientWindow* Open(WindowKind kind, bool shown = true);
    // Opening a tool window: open it when it does not exist, else hide it when shown
    // and show it when hidden. Returns whether this call created it.
    bool OpenOrToggle(WindowKind kind);
    // The main window's button 按钮1: "打开地图" shows or opens the map window and
    // changes the caption to "关闭地图"; "关闭地图" hides it, keeps its lists, saves its
    // position to 3.ini and 4.ini and changes the caption back.
    void ToggleMapWindow();
    // A press of the main window's button of that kind (宠物背包, 仓库, 刷学分, 刷野, 急速刷级),
    // whether the player's or the client's own: opens or toggles the window, then
    // toolButtonHandled().
    void PressToolButton(WindowKind kind);

    // The program is asked to end from outside (a signal): it ends as when the player closes the
    // main window (positions saved), or the sign-in window before the main window exists.
    void CloseForEnd();

    // The window of that kind while it exists, else null.
    ClientWindow* Window(WindowKind kind) const;
    bool Exists(WindowKind kind) const { return Window(kind) != nullptr; }
    SignInWindow* SignIn() const;
    MainWindow* Main() const;
    MapWindow* Map() const;
    PetBagWindow* PetBag() const;
    CreditWindow* Credit() const;
    WarehouseWindow* Warehouse() const;
    WildBattleWindow* WildBattle() const;
    FastLevellingWindow* FastLevelling() const;

    // Who is playing, for the notification icon's tip (nickname, account number).
    void SetIdentityProvider(std::function<PlayerIdentity()> provider);

Q_SIGNALS:
    void windowCreated(xy::ui::WindowKind kind, xy::ui::ClientWindow* window);
    void windowAboutToBeDestroyed(xy::ui::WindowKind kind, xy::ui::ClientWindow* window);
    // A main window button (宠物背包, 仓库, 刷学分, 刷野, 急速刷级) has opened or toggled its
    // window; opened tells whether the window was opened by this press (for 刷野 and 急速刷级 also
    // when it is shown while the pet bag window does not exist: the bag is then asked for).
    void toolButtonHandled(xy::ui::WindowKind kind, bool opened);
    // The program is to end with this exit code: the player closed the main window, or an end
    // asked for from outside found no window to close. The process ends it.
    void endRequested(int exitCode);

private:
    ClientWindow* Create(WindowKind kind);
    void Adopt(WindowKind kind, ClientWindow* window);
    QPointer<ClientWindow>& Slot(WindowKind kind);
    const QPointer<ClientWindow>& Slot(WindowKind kind) const;

    Options m_options;
    std::function<PlayerIdentity()> m_identity;
    QPointer<ClientWindow> m_windows[8];
    bool m_tearingDown = false;
    // Whether the map button last showed the map; its caption is written from this.
    bool m_mapShown = false;
};

} // namespace xy::ui
