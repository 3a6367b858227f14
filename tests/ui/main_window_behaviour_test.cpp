// The main window, the notification area, the sign-in window and the end of the program.

#include "window_behaviour_fixture.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace xy::ui;
using xy::ui::test::MemoryPositions;
using namespace xy::ui::behaviour_test;

namespace {

// ---- the main window ------------------------------------------------------------------------

TEST_F(WindowBehaviour, ClosingTheMainWindowWritesItsPositionAndEndsWithCodeZero) {
    MainWindow* main = OpenMain();
    // Plain coordinates such as -8 must come through unchanged, so a window partly off the left
    // edge is stored as it stands.
    main->move(-8, 15);
    EXPECT_TRUE(main->close()) << "not intercepted, no confirmation";
    EXPECT_EQ(positions.values[1], -8);
    EXPECT_EQ(positions.values[2], 15);
    // Comparing the whole vector also proves that the end was asked for once, not only that a 0
    // was among the codes.
    EXPECT_EQ(endCodes, std::vector<int>{0});
}

TEST_F(WindowBehaviour, TheMainWindowDecidesWhenTheProgramEnds) {
    OpenMain();
    // Qt starts with this flag set to true, so it has to be switched off by the time the main
    // window is open.
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed())
        << "closing a tool window while the main window is hidden must not end the program";
}

TEST_F(WindowBehaviour, TrayButtonHidesTheWindowBehindAnIconWithTheTip) {
    MainWindow* main = OpenMain();
    // Set after the window was opened: the name and number are fetched when the tip is built, not
    // when the window is created.
    windows->SetIdentityProvider([] { return PlayerIdentity{u"喵喵"_s, u"123456"_s}; });
    main->show();
    main->ActivityLabel()->setText(u"急速刷级中.."_s);
    main->TrayButton()->click();

    EXPECT_TRUE(main->isHidden());
    QSystemTrayIcon* icon = main->NotificationIcon();
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isVisible());
    // Three lines parted by CR LF: the caption, then the name, two spaces and the number in
    // brackets, then the text of the activity label.
    EXPECT_EQ(icon->toolTip(), u"星野王国挂机助手\r\n喵喵  [123456]\r\n急速刷级中.."_s);
    EXPECT_FALSE(icon->icon().isNull());
    // value(0) gives an invalid size for an empty list, so an icon without pixmaps fails here
    // instead of reading past the end.
    EXPECT_EQ(icon->icon().availableSizes().value(0), QSize(64, 64));

    // The tip is taken once, when the icon is set.
    main->ActivityLabel()->setText(u"等待用户操作...."_s);
    EXPECT_EQ(icon->toolTip(), u"星野王国挂机助手\r\n喵喵  [123456]\r\n急速刷级中.."_s);

    // The right button and a double click do nothing; a left click restores.
    Q_EMIT icon->activated(QSystemTrayIcon::Context);
    // The activations are emitted by hand, so the test needs no real click in the notification
    // area.
    Q_EMIT icon->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(main->isHidden());
    EXPECT_TRUE(icon->isVisible());
    Q_EMIT icon->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(icon->isVisible()) << "the icon is removed";
    EXPECT_TRUE(endCodes.empty());
}

TEST_F(WindowBehaviour, WithoutANotificationAreaTheMainWindowStaysShown) {
    trayAvailable = false;
    MainWindow* main = OpenMain();
    main->show();
    main->TrayButton()->click();
    EXPECT_TRUE(main->isVisible());
    // No icon at all and a hidden icon are both accepted; the null test comes first so that
    // isVisible() is not called on a null pointer.
    EXPECT_TRUE(main->NotificationIcon() == nullptr || !main->NotificationIcon()->isVisible());
}

TEST_F(WindowBehaviour, TheTipWithoutAPlayerYet) {
    MainWindow* main = OpenMain();
    // Without an identity provider the name and number are empty, which leaves the two spaces and
    // the empty brackets of the second line.
    EXPECT_EQ(main->NotificationTip(), u"星野王国挂机助手\r\n  []\r\n等待用户操作...."_s);
}

// ---- the sign-in window ---------------------------------------------------------------------

TEST_F(WindowBehaviour, SignInWindowOpensShownAndGoesAwayWhenClosed) {
    SignInWindow* signIn = windows->OpenSignInWindow();
    EXPECT_EQ(windows->OpenSignInWindow(), signIn) << "only one instance";
    EXPECT_TRUE(signIn->isVisible());
    EXPECT_EQ(signIn->windowTitle(), u"星野王国挂机助手"_s);
    QPointer<SignInWindow> guard(signIn);
    EXPECT_TRUE(signIn->close());
    // The registry forgets the window as soon as the close is granted, while the object itself
    // lives on until the deferred deletion below.
    EXPECT_EQ(windows->SignIn(), nullptr);
    DeliverDeletes();
    EXPECT_TRUE(guard.isNull()) << "so that the browser and its processes go away";
    EXPECT_TRUE(positions.writes.empty());
}

TEST_F(WindowBehaviour, ACreatedHandlerMayCloseTheWindow) {
    QObject::connect(windows.get(), &WindowRegistry::windowCreated, windows.get(),
                     [](WindowKind kind, ClientWindow* window) {
                         if (kind == WindowKind::SignIn)
                             window->close();
                     });
    windows->OpenSignInWindow();
    // The handler closes the window while OpenSignInWindow is still running, so the opening must
    // cope with a window that is already given up.
    EXPECT_EQ(windows->SignIn(), nullptr);
}

TEST_F(WindowBehaviour, MainWindowIsShownWithTheCaption) {
    MainWindow* main = OpenMain();
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(), u"星野王国挂机助手"_s);
    EXPECT_EQ(windows->OpenMainWindow(), main);
}

// Whether a line is added, the log was cut or the box was changed by someone else, the box shows
// exactly the log's content, scrolled to its end.
TEST_F(WindowBehaviour, TheStatusLogShowsTheWholeLogAfterEveryChange) {
    MainWindow* main = OpenMain();
    QPlainTextEdit* box = main->StatusLog();
    QString content;
    auto show = [&](const QString& next) {
        content = next;
        main->ShowStatusLog(content);
        QPlainTextEdit whole;
        whole.setPlainText(content);
        EXPECT_EQ(box->toPlainText(), whole.toPlainText());
        EXPECT_EQ(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
    };
    for (int i = 1; i <= 40; ++i) {
        QString next = content + u"·喵喵用技能和野怪 战斗第 %1次中\r\n\r\n"_s.arg(i);
        if (next.size() > 400)
            next = next.right(200); // the log is cut to its end
        show(next);
    }
    box->setPlainText(u"别的文字"_s);
    show(content + u"·刷野停止\r\n\r\n"_s);
    // A line break whose two halves come in two changes.
    show(u"·a\r"_s);
    show(u"·a\r\n\r\n·b"_s);
    show(QString());
    show(u"·c\r\n\r\n"_s);
}

// A line added to the log is drawn where it lands, the lines above move up: what the window
// shows after every change is what a box drawn afresh with the same text shows.
TEST_F(WindowBehaviour, TheStatusLogOnScreenMatchesTheBoxDrawnAfresh) {
    MainWindow* main = OpenMain();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    QPlainTextEdit* box = main->StatusLog();
    const QRect area(box->mapTo(main, QPoint(0, 0)), box->size());
    const auto onScreen = [&] {
        QCoreApplication::processEvents();
        return main->screen()
            ->grabWindow(main->winId(), area.x(), area.y(), area.width(), area.height())
            .toImage();
    };
    QString content;
    for (int i = 1; i <= 60; ++i) {
        // Lines of one and of two rows, and a log cut to its end now and then.
        content +=
            i % 7 == 0
                ? u"·喵喵升级了！现在的等级是 %1 级，经验值 %2，距离下一级还需要很多很多的经验值\r\n\r\n"_s
                      .arg(i)
                      .arg(i * 150)
                : u"·喵喵用技能和野怪 战斗第 %1次中\r\n\r\n"_s.arg(i);
        if (content.size() > 700)
            content = content.right(350);
        main->ShowStatusLog(content);
        const QImage shown = onScreen();
        box->viewport()->repaint();
        box->verticalScrollBar()->repaint();
        ASSERT_EQ(shown.convertToFormat(QImage::Format_RGB32),
                  box->grab().toImage().convertToFormat(QImage::Format_RGB32))
            << "after line " << i;
        ASSERT_EQ(shown, onScreen()) << "after line " << i;
        ASSERT_EQ(box->verticalScrollBar()->value(), box->verticalScrollBar()->maximum());
    }
}

} // namespace
