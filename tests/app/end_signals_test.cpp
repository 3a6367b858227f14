// A desktop logging out, kill or Ctrl+C: the client ends as when the player closes the main
// window, with the window positions saved.

#include "app/end_program.h"
#include "app/end_signals.h"
#include "tests/ui/test_positions.h"
#include "ui/window_registry.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Records the exit codes instead of ending the test process, and connects the window registry to
// EndProgram so that the path from a signal to the exit code can be followed.
class EndSignalsTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        xy::app::SetEndProgramHandler([this](int code) { endCodes.push_back(code); });
        QObject::connect(windows.get(), &xy::ui::WindowRegistry::endRequested,
                         [](int code) { xy::app::EndProgram(code); });
    }
    void TearDown() override {
        // The registry goes while the handler is still set, so an end requested during its
        // destruction would still be caught. Objects left to deleteLater are then deleted by hand,
        // since no event loop is running here.
        windows.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        xy::app::SetEndProgramHandler({});
    }

    // Declared before windows, which keeps a pointer to it, so it is destroyed after them.
    xy::ui::test::MemoryPositions positions;
    std::unique_ptr<xy::ui::WindowRegistry> windows = std::make_unique<xy::ui::WindowRegistry>(
        xy::ui::WindowRegistry::Options{u"星野王国挂机助手"_s, &positions});
    std::vector<int> endCodes;
};

TEST_P(EndSignalsTest, EndsAsAClosedMainWindowWithItsPositionSaved) {
    xy::app::EndSignals signals;
    // Fatal, because without the handlers the raise below would end the whole test process.
    ASSERT_TRUE(signals.Installed());
    QObject::connect(&signals, &xy::app::EndSignals::endRequested, windows.get(),
                     [this] { windows->CloseForEnd(); });
    xy::ui::MainWindow* main = windows->OpenMainWindow();
    main->move(120, 45);
    // Read back instead of assuming 120, 45, since the window system may place the window
    // elsewhere.
    const QPoint at = main->pos();
    // Moving alone writes nothing, so the values checked at the end were saved by the ending.
    ASSERT_TRUE(positions.writes.empty());

    ASSERT_EQ(std::raise(GetParam()), 0);
    // The wait runs the event loop, which carries the signal on to the registry.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !endCodes.empty(); }, 5000));
    EXPECT_EQ(endCodes, std::vector<int>{0});
    EXPECT_EQ(positions.values[1], at.x());
    EXPECT_EQ(positions.values[2], at.y());
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalsTest, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) {
                             // These become part of the test names, which must be unique. SIGHUP
                             // is the fallback, so a further signal needs its own branch.
                             return info.param == SIGTERM  ? std::string("SIGTERM")
                                    : info.param == SIGINT ? std::string("SIGINT")
                                                           : std::string("SIGHUP");
                         });

// TEST_F runs this once, without a parameter, so GetParam() can't be used here.
TEST_F(EndSignalsTest, WithoutWindowsTheProgramEndsAtOnce) {
    xy::app::EndSignals signals;
    QObject::connect(&signals, &xy::app::EndSignals::endRequested, windows.get(),
                     [this] { windows->CloseForEnd(); });
    ASSERT_EQ(std::raise(SIGTERM), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !endCodes.empty(); }, 5000));
    EXPECT_EQ(endCodes, std::vector<int>{0});
    EXPECT_TRUE(positions.writes.empty());
}

TEST(EndSignals, TheEarlierHandlersComeBackAfterwards) {
    static int seen = 0;
    // std::signal takes a plain function pointer, so the lambda can't capture and the counter has
    // to be static.
    auto* previous = std::signal(SIGHUP, [](int) { ++seen; });
    { xy::app::EndSignals signals; }
    // Raised after the EndSignals object is gone: a count of 1 shows that the handler set above is
    // back in place.
    ASSERT_EQ(std::raise(SIGHUP), 0);
    EXPECT_EQ(seen, 1);
    std::signal(SIGHUP, previous);
}

} // namespace
