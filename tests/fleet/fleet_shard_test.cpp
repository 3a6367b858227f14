// Several fleets on one root split its account folders by --shard K/N: every folder played by
// exactly one of them, the same split on every machine, and a change of N moving only the
// folders that must move.

#include "fleet/account_folders.h"
#include "fleet/fleet_command_line.h"
#include "fleet/fleet_shard.h"
#include "fleet/fleet_token.h"
#include "fleet/restart_policy.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <vector>

using namespace xy::fleet;
using namespace Qt::StringLiterals;

namespace {

// Checks how fleets on one root divide the account folders, from the bottom up: reading the K/N
// text, mapping a folder name to a slot, then scanning a real root and parsing a command line. A
// slot is computed from just the name and the shard count, and slots count from 1, so fleets agree
// on the split without talking to each other. Two further groups cover what else sharing a root
// brings: waiting for a folder that is still in use, and settling on one token when several fleets
// start at once.
QStringList Names(int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << u"account-%1"_s.arg(i);
    return names;
}

// One text and what it must parse to; nullopt means the text is refused.
struct ShardText {
    const char* text;
    std::optional<FleetShard> expected;
};

class ShardTextTest : public testing::TestWithParam<ShardText> {};

TEST_P(ShardTextTest, ReadsKOfN) {
    EXPECT_EQ(ParseFleetShard(QString::fromUtf8(GetParam().text)), GetParam().expected)
        << GetParam().text;
}

// The cases sit on both sides of each limit: K runs from 1 to N and N from 1 to 1000, so 3/3 and
// 1000/1000 pass while 0/3, 4/3, 1/0 and 1/1001 do not. The rest are missing, extra or non-numeric
// parts.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShardTextTest,
    testing::Values(ShardText{"1/1", FleetShard{1, 1}}, ShardText{"2/3", FleetShard{2, 3}},
                    ShardText{"3/3", FleetShard{3, 3}},
                    ShardText{"1000/1000", FleetShard{1000, 1000}}, ShardText{"0/3", std::nullopt},
                    ShardText{"4/3", std::nullopt}, ShardText{"1/0", std::nullopt},
                    ShardText{"1/1001", std::nullopt}, ShardText{"-1/3", std::nullopt},
                    ShardText{"a/3", std::nullopt}, ShardText{"1/", std::nullopt},
                    ShardText{"/3", std::nullopt}, ShardText{"1/2/3", std::nullopt},
                    ShardText{"", std::nullopt}, ShardText{"{{.Task.Slot}}/3", std::nullopt}));

TEST(FleetShardTest, EveryFolderBelongsToExactlyOneShard) {
    for (int count = 1; count <= 6; ++count) {
        for (const QString& name : Names(200)) {
            // Counting over all slots catches both faults: 0 holders would leave an account
            // unplayed, 2 would have two fleets play it.
            int holders = 0;
            for (int slot = 1; slot <= count; ++slot)
                holders += ShardHolds(FleetShard{slot, count}, name) ? 1 : 0;
            EXPECT_EQ(holders, 1) << name.toStdString() << " among " << count;
        }
    }
}

TEST(FleetShardTest, TheSplitIsTheSameEverywhere) {
    // Written down once: a change here would move every player's accounts between tasks.
    EXPECT_EQ(SlotOfFolder(u"account-1"_s, 3), 3);
    EXPECT_EQ(SlotOfFolder(u"account-2"_s, 3), 3);
    EXPECT_EQ(SlotOfFolder(u"account-5"_s, 3), 1);
    // A name outside ASCII is pinned too, since a change in how its characters are turned into
    // bytes could move it while the plain names stayed put.
    EXPECT_EQ(SlotOfFolder(u"小号"_s, 3), 2);
    // Going from 3 shards to 4, account-1 moves from slot 3 to the new slot 4, while account-2
    // stays in 3.
    EXPECT_EQ(SlotOfFolder(u"account-1"_s, 4), 4);
    EXPECT_EQ(SlotOfFolder(u"account-2"_s, 4), 3);
    EXPECT_EQ(SlotOfFolder(u"account-1"_s, 1), 1);
}

TEST(FleetShardTest, TheShardsShareTheFoldersEvenly) {
    const QStringList names = Names(3000);
    for (int count : {2, 3, 4, 5}) {
        // One element more than there are shards, because slots start at 1; index 0 stays unused.
        QList<int> sizes(count + 1, 0);
        for (const QString& name : names)
            ++sizes[SlotOfFolder(name, count)];
        for (int slot = 1; slot <= count; ++slot) {
            // Each shard may be up to a fifth off its fair share. With 4 shards that share is 3000
            // / 4 = 750, so a size must lie strictly between 600 and 900. The names are fixed, so
            // the outcome does not vary between runs.
            EXPECT_GT(sizes[slot], names.size() / count * 8 / 10) << slot << " of " << count;
            EXPECT_LT(sizes[slot], names.size() / count * 12 / 10) << slot << " of " << count;
        }
    }
}

TEST(FleetShardTest, OneMoreShardTakesOnlyWhatItWins) {
    const QStringList names = Names(3000);
    for (int count = 1; count <= 5; ++count) {
        int moved = 0;
        for (const QString& name : names) {
            const int before = SlotOfFolder(name, count);
            const int after = SlotOfFolder(name, count + 1);
            if (after != before) {
                // A folder that moves goes to the new shard, never from one old shard to another;
                // and going back to count shards brings it back where it was.
                EXPECT_EQ(after, count + 1) << name.toStdString();
                ++moved;
            }
        }
        // The new shard's fair share is also how many folders should move. From 2 to 3 shards that
        // is 3000 / 3 = 1000, with 800 to 1200 allowed; a plain remainder split would move about
        // 2000.
        const int fair = names.size() / (count + 1);
        EXPECT_GT(moved, fair * 8 / 10) << count << " → " << count + 1;
        EXPECT_LT(moved, fair * 12 / 10) << count << " → " << count + 1;
    }
}

TEST(FleetShardTest, TheFleetsOnOneRootSplitItsFolders) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QStringList names = Names(20);
    for (const QString& name : names)
        ASSERT_TRUE(QDir(root.path()).mkpath(name));
    // The fleet's own state folder lies among the account folders and must not be listed as one;
    // the total below would come out too high.
    QDir(root.path()).mkpath(u".xingye-fleet"_s);

    QSet<QString> seen;
    int total = 0;
    for (int slot = 1; slot <= 3; ++slot) {
        // A separate object for each slot stands for a separate fleet: the three share nothing but
        // the folders on disk.
        AccountFolders folders(root.path(), {}, {});
        folders.SetShard(FleetShard{slot, 3});
        folders.Rescan();
        for (const AccountFolder& folder : folders.Folders()) {
            const QString name = QFileInfo(folder.path).fileName();
            EXPECT_EQ(SlotOfFolder(name, 3), slot) << name.toStdString();
            seen.insert(name);
            ++total;
        }
    }
    // The total catches a folder listed twice, which the set would hide; the set catches a missing
    // or foreign name.
    EXPECT_EQ(total, names.size());
    EXPECT_EQ(seen, QSet<QString>(names.begin(), names.end()));
}

TEST(FleetShardTest, TheCommandLineTakesAShard) {
    const FleetCommandLine line =
        ParseFleetCommandLine({u"xingye-fleet"_s, u"--root"_s, u"/data"_s, u"--shard"_s, u"2/3"_s});
    ASSERT_TRUE(line.error.isEmpty()) << line.error.toStdString();
    EXPECT_EQ(line.shard, (FleetShard{2, 3}));

    // Without --shard a fleet is the only one, 1/1, and holds every folder.
    const FleetCommandLine whole =
        ParseFleetCommandLine({u"xingye-fleet"_s, u"--root"_s, u"/data"_s});
    EXPECT_EQ(whole.shard, (FleetShard{1, 1}));

    // The swarm's slot left unexpanded (a stack file with the slot in the command instead of
    // the environment) is a usage error, not every folder.
    const FleetCommandLine unexpanded = ParseFleetCommandLine(
        {u"xingye-fleet"_s, u"--root"_s, u"/data"_s, u"--shard"_s, u"{{.Task.Slot}}/3"_s});
    EXPECT_FALSE(unexpanded.error.isEmpty());
}

} // namespace

namespace {

TEST(FleetHandOverPolicyTest, AFolderInUseIsLookedAtAgainSoonWithoutCountingTheStart) {
    xy::fleet::RestartPolicy policy;
    // Runs three times past the burst limit, with starts one second apart, so starts that were
    // counted would show up as another verdict or a longer wait.
    for (int start = 0; start < 3 * xy::fleet::RestartPolicy::kStartBurst; ++start) {
        policy.NoteStart(start * 1000);
        const xy::fleet::RestartPolicy::Decision decision = policy.WhileHandedOver();
        EXPECT_EQ(decision.verdict, xy::fleet::RestartPolicy::Verdict::Restart);
        EXPECT_EQ(decision.waitMs, xy::fleet::RestartPolicy::kHandOverWaitMs);
    }
    // The folder once free, a client that then fails has its whole count of starts left.
    policy.NoteStart(60'000);
    // This client ends one second after its start. Getting the first wait, not a later one, shows
    // that the hand-overs above left no trace in the policy.
    const xy::fleet::RestartPolicy::Decision failed = policy.AfterEnd(1, false, 61'000);
    EXPECT_EQ(failed.verdict, xy::fleet::RestartPolicy::Verdict::Restart);
    EXPECT_EQ(failed.waitMs, xy::fleet::RestartPolicy::kFirstWaitMs);
}

} // namespace

namespace {

TEST(FleetSharedTokenTest, FleetsStartingAtOnceOnOneRootKeepTheOneToken) {
    // A race shows only now and then, hence many rounds, each on a new root that has no token yet.
    for (int round = 0; round < 20; ++round) {
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString state = xy::fleet::FleetStateFolder(root.path(), {});
        constexpr int kFleets = 6;
        std::array<QByteArray, kFleets> tokens;
        std::atomic<int> ready{0};
        std::vector<std::thread> fleets;
        for (int i = 0; i < kFleets; ++i) {
            fleets.emplace_back([&, i] {
                ++ready;
                // Spins until all six threads are running, so that the calls below overlap;
                // without it an early thread could finish before the last one starts.
                while (ready.load() < kFleets) {
                }
                // Each thread writes only its own element, so the array needs no lock; it is read
                // after the joins.
                tokens[i] = xy::fleet::LoadOrMakeToken(state, nullptr);
            });
        }
        for (std::thread& fleet : fleets)
            fleet.join();
        // A call after the race gives the token that was kept. Comparing with it catches a thread
        // that returned a token of its own which another then replaced.
        const QByteArray kept = xy::fleet::LoadOrMakeToken(state, nullptr);
        // Checked first, because six empty results would also equal one another.
        ASSERT_EQ(kept.size(), 64);
        for (const QByteArray& token : tokens)
            EXPECT_EQ(token, kept) << "round " << round;
        // Nothing of the fleets' own attempts is left beside it.
        EXPECT_EQ(QDir(state).entryList(QDir::Files | QDir::Hidden), QStringList{u"token"_s});
    }
}

} // namespace
