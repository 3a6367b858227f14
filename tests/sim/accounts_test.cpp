// One simulator serving several accounts at once: each account signs in, gets its own login key
// and plays on its own world; a key of one account never logs in another.

#include "sim_test_support.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace xy::sim;
using namespace xy::sim::test;

namespace {

// The simulator numbers its accounts upwards from 100001, so a test with three accounts also has
// 100003 but not 100004.
const QString kFirst = QStringLiteral("100001");
const QString kSecond = QStringLiteral("100002");

// The account number itself becomes the frame's session prefix, 100001 being 0x000186A1. The
// payload is passed as hex text and decoded here.
QByteArray RequestAs(const QString& account, std::uint32_t command, const QByteArray& payloadHex) {
    return BuildFrame(command, SessionPrefixOf(account), QByteArray::fromHex(payloadHex));
}

// One battle that ends after a single skill action; waits for its battle-over answer.
void FightOneBattleAs(const QString& account, ZoneSocket& zone) {
    // The waits below look only at chunks from this index on. Without it, the second battle on a
    // connection would be satisfied by the answers to the first. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    const int before = zone.ChunkCount();
    zone.Send(RequestAs(account, kBattleRequest, "01000000F000000000"));
    ASSERT_GE(zone.WaitForChunk(kBattleRequest, 5000, before), 0);
    zone.Send(RequestAs(account, kBattleAction, "01020000012E"));
    ASSERT_GE(zone.WaitForChunk(kBattleOver, 5000, before), 0);
}

// Bytes 8 to 11 of a frame hold the session prefix, after the start mark and the command.
std::uint32_t PrefixOfChunk(const QByteArray& chunk) {
    return ReadU32(chunk, 8);
}

TEST(Accounts, TwoAccountsPlayAtOnceEachOnItsOwnWorldAndKey) {
    // One skill action per battle lets FightOneBattleAs finish with its single action, and one
    // point of experience per battle turns the first pet's experience into a battle counter.
    Simulator sim({.accounts = 2, .skillActionsPerBattle = 1, .experiencePerBattle = 1});
    ASSERT_TRUE(sim.Start());
    EXPECT_EQ(sim.Accounts(), QStringList({kFirst, kSecond}));
    // This is a copy taken before any battle, so it stays the baseline for both accounts; the next
    // check makes sure that the second one starts level with it.
    const World start = sim.WorldState(kFirst);
    EXPECT_EQ(sim.WorldState(kSecond).bag.front().experience, start.bag.front().experience);

    LoggedIn first;
    LogInAs(sim, first, kFirst);
    ASSERT_TRUE(first.ok);
    LoggedIn second;
    LogInAs(sim, second, kSecond);
    ASSERT_TRUE(second.ok);
    EXPECT_NE(first.key, second.key);
    EXPECT_EQ(sim.LastLoginKey(kFirst), first.key);
    EXPECT_EQ(sim.LastLoginKey(kSecond), second.key);

    // Interleaved: two battles of the first account, one of the second, and a map change of the
    // second only.
    FightOneBattleAs(kFirst, first.zone);
    FightOneBattleAs(kSecond, second.zone);
    FightOneBattleAs(kFirst, first.zone);
    second.zone.Send(RequestAs(kSecond, kChangeScene, "00000012")); // map 18
    // The answer is awaited before the worlds are read, so the map change has been handled by
    // then.
    ASSERT_GE(second.zone.WaitForChunk(kChangeScene), 0);

    // Two battles and one battle have to stay apart per account and add up to 3 in the total
    // without an account.
    EXPECT_EQ(sim.BattlesEnded(kFirst), 2);
    EXPECT_EQ(sim.BattlesEnded(kSecond), 1);
    EXPECT_EQ(sim.BattlesEnded(), 3);
    EXPECT_EQ(sim.WorldState(kFirst).bag.front().experience, start.bag.front().experience + 2);
    EXPECT_EQ(sim.WorldState(kSecond).bag.front().experience, start.bag.front().experience + 1);
    EXPECT_EQ(sim.WorldState(kFirst).map, start.map);
    EXPECT_EQ(sim.WorldState(kSecond).map, 18);

    // Every answer on a connection carries its own account; the record names each connection's.
    for (const QByteArray& chunk : first.zone.Chunks()) {
        EXPECT_EQ(PrefixOfChunk(chunk), SessionPrefixOf(kFirst));
    }
    for (const QByteArray& chunk : second.zone.Chunks()) {
        EXPECT_EQ(PrefixOfChunk(chunk), SessionPrefixOf(kSecond));
    }
    const auto connections = sim.Connections();
    ASSERT_EQ(connections.size(), 2u);
    // The logins ran one after the other, so the first connection belongs to the first account.
    EXPECT_EQ(connections[0].account, SessionPrefixOf(kFirst));
    EXPECT_EQ(connections[1].account, SessionPrefixOf(kSecond));
    // Frames number their connection from 1 while the vector starts at 0, hence the subtraction.
    for (const ZoneFrame& frame : sim.Frames()) {
        EXPECT_EQ(frame.sessionPrefix,
                  connections[static_cast<std::size_t>(frame.connection - 1)].account);
    }
}

TEST(Accounts, OneAccountsKeyDoesNotLogInAnotherAndTheOtherPlaysOn) {
    Simulator sim({.accounts = 3, .skillActionsPerBattle = 1});
    ASSERT_TRUE(sim.Start());
    LoggedIn first;
    LogInAs(sim, first, kFirst);
    ASSERT_TRUE(first.ok);
    // This key is issued but not used until the end of the test, where its login shows that the
    // refused attempts neither spent nor replaced it.
    const QByteArray secondKey = ZoneLoginKey(sim, SignInAs(sim, kSecond));
    ASSERT_EQ(secondKey.size(), 64);

    struct Case {
        const char* what;
        std::uint32_t prefix;
        QByteArray key;
    };
    // The first two cases swap valid keys between accounts that have signed in. The third names an
    // account that exists without a key, the fourth one beyond the three configured.
    const Case cases[] = {
        {"the first account with the second's key", SessionPrefixOf(kFirst), secondKey},
        {"the second account with the first's key", SessionPrefixOf(kSecond), first.key},
        {"an account that signed in nowhere", 100003, secondKey},
        {"an account the server does not have", 100004, secondKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZoneSocket zone;
        ASSERT_TRUE(zone.Connect(sim.ZonePort()));
        zone.Send(Preface() + LoginPacket(c.prefix, c.key));
        // A refusal is a plain close: the client gets no answer frame, which the chunk count of 0
        // confirms.
        EXPECT_TRUE(zone.WaitForClose());
        EXPECT_EQ(zone.ChunkCount(), 0);
    }
    // One line for each case above, so this number has to follow the table.
    EXPECT_EQ(sim.EventLog().filter(QStringLiteral("login refused")).size(), 4);

    // The first account's session is untouched: it fights on, on its own connection.
    EXPECT_TRUE(first.zone.IsOpen());
    FightOneBattleAs(kFirst, first.zone);
    EXPECT_EQ(sim.BattlesEnded(kFirst), 1);
    EXPECT_EQ(sim.LastLoginKey(kFirst), first.key);
    // And the second account logs in with its own key.
    ZoneSocket second;
    ASSERT_TRUE(second.Connect(sim.ZonePort()));
    second.Send(Preface() + LoginPacket(SessionPrefixOf(kSecond), secondKey));
    EXPECT_GE(second.WaitForChunk(kZoneLogin), 0);
}

TEST(Accounts, AutoSignInHandsOutSuccessiveAccounts) {
    Simulator sim({.accounts = 3, .autoSignIn = true, .autoSignInDelayMs = 5});
    ASSERT_TRUE(sim.Start());
    // Captures the digits that the page's script writes into the account field, for example 100001
    // from value='100001'.
    static const QRegularExpression filled(
        QStringLiteral("getElementById\\('u'\\).value='(\\d+)'"));
    QStringList handedOut;
    // Four loads for three accounts: the last one shows the wrap back to the first once all have
    // signed in.
    for (int load = 0; load < 4; ++load) {
        const HttpResult page =
            Get(sim.WebPort(), "/cgi-bin/login?s_url=http%3A%2F%2F127.0.0.1/iframe.html");
        const auto match = filled.match(QString::fromUtf8(page.body));
        ASSERT_TRUE(match.hasMatch());
        const QString account = match.captured(1);
        handedOut << account;
        // The page's form then signs in with that account; its login2 answer names it.
        const QByteArray cookie = SignInAs(sim, account);
        EXPECT_TRUE(cookie.contains("xy_uin=o" + account.toUtf8()));
        const HttpResult answer = Get(sim.WebPort(), "/fcgi-bin/login2?platfrom_src=2", {cookie});
        EXPECT_TRUE(answer.body.contains("angel_uin=" + account.toUtf8() + "&"));
    }
    EXPECT_EQ(handedOut, QStringList({kFirst, kSecond, QStringLiteral("100003"), kFirst}));
}

TEST(Accounts, APageLoadedWithoutSigningInSkipsToTheNextAccountNotSignedIn) {
    Simulator sim({.accounts = 3, .autoSignIn = true});
    ASSERT_TRUE(sim.Start());
    static const QRegularExpression filled(
        QStringLiteral("getElementById\\('u'\\).value='(\\d+)'"));
    auto load = [&] {
        const HttpResult page =
            Get(sim.WebPort(), "/cgi-bin/login?s_url=http%3A%2F%2F127.0.0.1/iframe.html");
        return filled.match(QString::fromUtf8(page.body)).captured(1);
    };
    EXPECT_EQ(load(), kFirst);
    SignInAs(sim, kFirst);
    // The search goes on from the account handed out last and wraps at the end. After 100003 it
    // reaches 100001, which has signed in, and so gives 100002 again.
    EXPECT_EQ(load(), kSecond); // never signed in
    EXPECT_EQ(load(), QStringLiteral("100003"));
    EXPECT_EQ(load(), kSecond); // still the first one not signed in
}

TEST(Accounts, HexLogMasksEveryAccountsKey) {
    Simulator sim({.accounts = 2});
    ASSERT_TRUE(sim.Start());
    LoggedIn first;
    LogInAs(sim, first, kFirst);
    LoggedIn second;
    LogInAs(sim, second, kSecond);
    ASSERT_TRUE(first.ok && second.ok);
    // Keys outside the login packet's field too (a client that leaks its key into a frame).
    first.zone.Send(BuildFrame(kPetBagList, SessionPrefixOf(kFirst), first.key));
    second.zone.Send(BuildFrame(kPetBagList, SessionPrefixOf(kSecond), second.key));
    // Both frames have to be recorded before the log is written, or the key checks would pass
    // without testing them.
    ASSERT_TRUE(sim.WaitForFrameCount(kPetBagList, 2, 5000));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hex.txt"));
    ASSERT_TRUE(sim.WriteHexLog(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    // Shows that client frames were logged at all; an empty file would pass every check below.
    EXPECT_TRUE(log.contains("C->S 000B0069"));
    // A key could show up as raw bytes, as unbroken hex or as spaced hex, so all three forms are
    // looked for.
    for (const QByteArray& key : {first.key, second.key}) {
        EXPECT_FALSE(log.contains(key));
        EXPECT_FALSE(log.contains(key.toHex().toUpper()));
        EXPECT_FALSE(log.contains(key.toHex(' ').toUpper()));
    }
}

} // namespace
