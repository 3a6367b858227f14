#include "window_registry.h"

#include "captions.h"
#include "credit_window.h"
#include "fast_levelling_window.h"
#include "map_window.h"
#include "pet_bag_window.h"
#include "sign_in_window.h"
#include "warehouse_window.h"
#include "wild_battle_window.h"

#include <QApplication>
#include <QPushButton>

#include <utility>

namespace xy::ui {

WindowRegistry::WindowRegistry(Options options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {}

WindowRegistry::~WindowRegistry() {
    m_tearingDown = true;
    static constexpr WindowKind kOrder[] = {WindowKind::Map,        WindowKind::PetBag,
                                            WindowKind::Credit,     WindowKind::Warehouse,
                                            WindowKind::WildBattle, WindowKind::FastLevelling,
                                            WindowKind::SignIn,     WindowKind::Main};
    for (WindowKind kind : kOrder) {
        // Windows whose close was granted are deleted too, if Qt has not done it yet.
        delete Slot(kind).data();
    }
}

QPointer<ClientWindow>& WindowRegistry::Slot(WindowKind kind) {
    return m_windows[static_cast<int>(kind)];
}

const QPointer<ClientWindow>& WindowRegistry::Slot(WindowKind kind) const {
    return m_windows[static_cast<int>(kind)];
}

ClientWindow* WindowRegistry::Window(WindowKind kind) const {
    ClientWindow* window = Slot(kind).data();
    return window && !window->IsClosing() ? window : nullptr;
}

SignInWindow* WindowRegistry::SignIn() const {
    return static_cast<SignInWindow*>(Window(WindowKind::SignIn));
}
MainWindow* WindowRegistry::Main() const {
    return static_cast<MainWindow*>(Window(WindowKind::Main));
}
MapWindow* WindowRegistry::Map() const {
    return static_cast<MapWindow*>(Window(WindowKind::Map));
}
PetBagWindow* WindowRegistry::PetBag() const {
    return static_cast<PetBagWindow*>(Window(WindowKind::PetBag));
}
CreditWindow* WindowRegistry::Credit() const {
    return static_cast<CreditWindow*>(Window(WindowKind::Credit));
}
WarehouseWindow* WindowRegistry::Warehouse() const {
    return static_cast<WarehouseWindow*>(Window(WindowKind::Warehouse));
}
WildBattleWindow* WindowRegistry::WildBattle() const {
    return static_cast<WildBattleWindow*>(Window(WindowKind::WildBattle));
}
FastLevellingWindow* WindowRegistry::FastLevelling() const {
    return static_cast<FastLevellingWindow*>(Window(WindowKind::FastLevelling));
}

void WindowRegistry::SetIdentityProvider(std::function<PlayerIdentity()> provider) {
    m_identity = std::move(provider);
    if (MainWindow* main = Main())
        main->SetIdentityProvider(m_identity);
}

SignInWindow* WindowRegistry::OpenSignInWindow() {
    return static_cast<SignInWindow*>(Open(WindowKind::SignIn));
}

MainWindow* WindowRegistry::OpenMainWindow() {
    return static_cast<MainWindow*>(Open(WindowKind::Main));
}

void WindowRegistry::CloseForEnd() {
    if (MainWindow* main = Main())
        main->close();
    else if (SignInWindow* signIn = SignIn())
        signIn->close();
    else
        Q_EMIT endRequested(0);
}

ClientWindow* WindowRegistry::Open(WindowKind kind, bool shown) {
    if (ClientWindow* existing = Window(kind))
        return existing;
    ClientWindow* window = Create(kind);
    Adopt(kind, window);
    // The created event: the saved position first, then the operations of other Parts.
    window->RestorePosition();
    Q_EMIT windowCreated(kind, window);
    if (kind == WindowKind::SignIn && !m_options.showSignIn)
        shown = false;
    // A created handler may have closed the window already.
    if (shown && Window(kind) == window)
        window->show();
    return window;
}

ClientWindow* WindowRegistry::Create(WindowKind kind) {
    switch (kind) {
    case WindowKind::SignIn:
        return new SignInWindow(m_options.caption);
    case WindowKind::Main: {
        auto* main = new MainWindow(m_options.caption, m_options.positions);
        main->SetIdentityProvider(m_identity);
        // From now on the main window decides when the program ends: closing a
        // tool window while the main window sits in the notification area must not end it.
        QApplication::setQuitOnLastWindowClosed(false);
        connect(main, &MainWindow::endRequested, this, &WindowRegistry::endRequested);
        connect(main->MapButton(), &QPushButton::clicked, this, &WindowRegistry::ToggleMapWindow);
        connect(main->CreditButton(), &QPushButton::clicked, this,
                [this] { PressToolButton(WindowKind::Credit); });
        connect(main->PetBagButton(), &QPushButton::clicked, this,
                [this] { PressToolButton(WindowKind::PetBag); });
        connect(main->WarehouseButton(), &QPushButton::clicked, this,
                [this] { PressToolButton(WindowKind::Warehouse); });
        connect(main->WildBattleButton(), &QPushButton::clicked, this,
                [this] { PressToolButton(WindowKind::WildBattle); });
        connect(main->FastLevellingButton(), &QPushButton::clicked, this,
                [this] { PressToolButton(WindowKind::FastLevelling); });
        return main;
    }
    case WindowKind::Map:
        return new MapWindow(m_options.positions);
    case WindowKind::PetBag:
        return new PetBagWindow(m_options.positions);
    case WindowKind::Credit:
        return new CreditWindow(m_options.positions);
    case WindowKind::Warehouse:
        return new WarehouseWindow(m_options.positions);
    case WindowKind::WildBattle:
        return new WildBattleWindow(m_options.positions);
    case WindowKind::FastLevelling:
        return new FastLevellingWindow();
    }
    return nullptr;
}

void WindowRegistry::Adopt(WindowKind kind, ClientWindow* window) {
    Slot(kind) = window;
    if (kind == WindowKind::Main)
        m_mapShown = false; // a new main window's button offers to open the map
    connect(window, &ClientWindow::aboutToBeDestroyed, this, [this, kind, window] {
        if (kind == WindowKind::Map && !m_tearingDown) {
            // The player closed the map window itself.
            m_mapShown = false;
            if (MainWindow* main = Main())
                main->MapButton()->setText(captions::OpenMap());
        }
        Q_EMIT windowAboutToBeDestroyed(kind, window);
    });
}

bool WindowRegistry::OpenOrToggle(WindowKind kind) {
    if (ClientWindow* window = Window(kind)) {
        window->setVisible(window->isHidden());
        return false;
    }
    Open(kind);
    return true;
}

void WindowRegistry::PressToolButton(WindowKind kind) {
    bool opened = OpenOrToggle(kind);
    // The wild battle and fast levelling buttons make sure that the pet bag window exists,
    // hidden, because inbound pet bag lists are handled only while it exists. A wild-monster list
    // creates the 刷野 window hidden before the player ever presses its button: showing it then
    // without a pet bag window is its first opening, and it needs the bag as much as a new one.
    if (kind == WindowKind::WildBattle || kind == WindowKind::FastLevelling) {
        const ClientWindow* window = Window(kind);
        opened =
            opened || (window != nullptr && window->isVisible() && !Exists(WindowKind::PetBag));
        if (opened)
            Open(WindowKind::PetBag, false);
    }
    Q_EMIT toolButtonHandled(kind, opened);
}

void WindowRegistry::ToggleMapWindow() {
    MainWindow* main = Main();
    if (!main)
        return;
    QPushButton* button = main->MapButton();
    m_mapShown = !m_mapShown;
    if (m_mapShown) {
        button->setText(captions::CloseMap());
        if (ClientWindow* map = Window(WindowKind::Map))
            map->show();
        else
            Open(WindowKind::Map);
        return;
    }
    button->setText(captions::OpenMap());
    if (ClientWindow* map = Window(WindowKind::Map)) {
        map->hide();
        map->SavePosition();
    }
}

} // namespace xy::ui
