// Fleets that share their folders (--shard) hand a folder over: the fleet that takes it while
// another fleet's client still plays it looks again soon, and starts its own client once the
// other has let go, instead of leaving the folder unplayed.

#include "fleet_fixture.h"

#include "control/control_client.h"

using namespace xy;
using namespace xy::test;
using namespace Qt::StringLiterals;
using Stage = fleet::Supervision::Stage;

namespace {

class FleetHandOverTest : public FleetFixture {
protected:
    void TearDown() override {
        if (m_taker) {
            bool ended = false;
            QObject::connect(m_taker.get(), &fleet::FleetSupervisor::ended,
                             [&ended] { ended = true; });
            m_taker->EndAll();
            EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));
            m_taker.reset();
            m_takerFolders.reset();
        }
        FleetFixture::TearDown();
    }

    std::unique_ptr<fleet::AccountFolders> m_takerFolders;
    std::unique_ptr<fleet::FleetSupervisor> m_taker;
};

TEST_F(FleetHandOverTest, TheFleetThatTakesAFolderStillPlayedElsewhereStartsItOnceItIsFree) {
    const QString a = Account(u"a"_s);
    Write(a, u"phase"_s, "logged-in");
    Supervise(QStringLiteral(XY_FAKE_CLIENT));
    ASSERT_TRUE(QTest::qWaitFor([&] { return control::ChannelListens(a); }, 10000));

    // A second fleet on the same root whose shard now holds the folder.
    m_takerFolders =
        std::make_unique<fleet::AccountFolders>(Root(), QString(), fleet::FolderDefaults{});
    m_taker = std::make_unique<fleet::FleetSupervisor>(m_takerFolders.get());
    m_taker->Launcher()->SetProgram(QStringLiteral(XY_FAKE_CLIENT));
    m_taker->SetFoldersShared(true);
    m_taker->SetWaitScale(0.01); // the 5 s look again in 50 ms
    m_taker->Start(100, 500);
    m_takerFolders->Watch(200);

    // While the first fleet's client answers there, the second waits for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_taker->State(a).stage == Stage::Waiting; }, 5000));
    EXPECT_NE(m_taker->Launcher()->State(a).stage, accounts::LaunchState::Stage::Running);

    // The first fleet lets it go: the second one's own client plays it.
    m_supervisor->End(a);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return m_taker->Launcher()->State(a).stage == accounts::LaunchState::Stage::Running &&
                   m_taker->State(a).stage == Stage::Supervised;
        },
        10000));
}

} // namespace
