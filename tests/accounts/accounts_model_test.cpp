// The accounts model over clients' channels in this process: what each row shows for a client
// that plays, one that signs in, a folder where none runs and a client that does not answer; a
// client that stops answering or goes away; and the sums and samples over all accounts.

#include "accounts_fixture.h"
#include "fake_channel.h"

#include <QLocalServer>

#include <vector>

#include <pwd.h>
#include <unistd.h>

using namespace xy;
using namespace xy::test;
using Column = xy::accounts::AccountsModel::Column;
using namespace Qt::StringLiterals;

namespace {

// The texts one table row should show, with the folder as the key that finds the row. A field
// given as {} expects a cell with empty text, which differs from a cell showing "—", so the dash
// has to be written out wherever it is expected.
struct ShownRow {
    QString folder;
    QString state, account, loop, level, battles, exp, nextLevel, lastLog;
};

// Every column of the row as the table shows it; empty when it does, else what differs.
QString Differences(const ShownRow& expected,
                    const std::function<QString(const QString&, Column)>& shown) {
    // Pairs each compared column with its expected text. BattlesPerHourColumn and PlanColumn are
    // not among them, so a test that cares about those asks Shown itself.
    const std::vector<std::pair<Column, QString>> columns = {
        {Column::StateColumn, expected.state},         {Column::AccountColumn, expected.account},
        {Column::LoopColumn, expected.loop},           {Column::LevelColumn, expected.level},
        {Column::BattlesColumn, expected.battles},     {Column::ExpPerHourColumn, expected.exp},
        {Column::NextLevelColumn, expected.nextLevel}, {Column::LastLogColumn, expected.lastLog}};
    QString differences;
    for (const auto& [column, text] : columns) {
        const QString actual = shown(expected.folder, column);
        // The column goes in as its enum number. The two texts are filled in by one arg call, so a
        // "%3" inside the shown text is not taken for a placeholder.
        if (actual != text)
            differences += u"column %1: \"%2\" instead of \"%3\"; "_s.arg(column).arg(actual, text);
    }
    return differences;
}

} // namespace

// Adds a wait on whole rows. The result is text rather than a bool, so a test compares it with ""
// and a timeout prints which cells were still wrong.
class AccountsModelTest : public AccountsFixture {
protected:
    // Waits until every row shows what it should; the differences otherwise.
    std::string WaitForRows(const std::vector<ShownRow>& rows) {
        auto shown = [this](const QString& folder, Column column) { return Shown(folder, column); };
        // Kept outside the polled lambda so that the findings of the last attempt are still there
        // after a timeout.
        QString differences;
        const bool alike = QTest::qWaitFor(
            [&] {
                // Each poll starts afresh; otherwise a mismatch from before the clients had
                // answered would keep the wait from ever succeeding.
                differences.clear();
                for (const ShownRow& row : rows) {
                    const QString d = Differences(row, shown);
                    if (!d.isEmpty())
                        differences += row.folder + u": "_s + d + u"\n"_s;
                }
                return differences.isEmpty();
            },
            10000);
        return alike ? std::string() : differences.toStdString();
    }
};

// Four folders cover the ways a client can be found, then one of them goes from answering to
// silent to gone. The channels live in this process, so they and the model make progress only
// while qWaitFor runs the event loop.
TEST_F(AccountsModelTest, ShowsWhatEachClientSaysAndWhyOneDoesNot) {
    const QString playing = Folder(u"playing"_s);
    const QString signing = Folder(u"signing"_s);
    const QString idle = Folder(u"idle"_s);
    const QString stuck = Folder(u"stuck"_s);

    control::Status status = ClientStatus(u"logged-in"_s, u"wild"_s);
    status.account = u"100001"_s;
    status.battles = 12;
    // Shown without its fraction, as "5400".
    status.expPerHour = 5400.4;
    status.level = 23;
    // 1840 seconds are 30 minutes and 40 seconds; the cell shows "0 小时 30 分", dropping the
    // seconds.
    status.nextLevelSec = 1840;
    status.lastLog = u"第12场战斗结束"_s;
    FakeChannel playingChannel(playing, status);
    FakeChannel signingChannel(signing, ClientStatus(u"signing-in"_s));
    FakeChannel stuckChannel(stuck, {});
    ASSERT_TRUE(playingChannel.Listen());
    ASSERT_TRUE(signingChannel.Listen());
    // Silent from the start, without an earlier Listen. Its row must still say 无应答 and not 未运行,
    // which is kept for a folder without a client.
    ASSERT_TRUE(stuckChannel.StopAnswering());

    Open({playing, signing, idle, stuck});
    const QString none = u"—"_s;
    // A client that has answered shows its zero battles and zero experience as "0", while an
    // account, loop or level it has not told shows "—". Without any answer the figures are dashes
    // too.
    EXPECT_EQ(WaitForRows({
                  {playing, u"已登录"_s, u"100001"_s, u"刷野"_s, u"23"_s, u"12"_s, u"5400"_s,
                   u"0 小时 30 分"_s, u"第12场战斗结束"_s},
                  {signing, u"登录中"_s, none, none, none, u"0"_s, u"0"_s, none, {}},
                  {idle, u"未运行"_s, none, none, none, none, none, none, {}},
                  {stuck, u"无应答"_s, none, none, none, none, none, none, {}},
              }),
              "");
    // The model keeps the channel's own words.
    EXPECT_EQ(RowOf(playing).status.phase, u"logged-in"_s);
    EXPECT_EQ(RowOf(playing).status.loop, u"wild"_s);

    // A client that stops answering keeps its last figures, marked as not answering.
    ASSERT_TRUE(playingChannel.StopAnswering());
    EXPECT_EQ(WaitForRows({{playing, u"无应答"_s, u"100001"_s, u"刷野"_s, u"23"_s, u"12"_s,
                            u"5400"_s, u"0 小时 30 分"_s, u"第12场战斗结束"_s}}),
              "");
    // One that goes away leaves nothing behind.
    playingChannel.Vanish();
    EXPECT_EQ(WaitForRows({{playing, u"未运行"_s, none, none, none, none, none, none, {}}}), "");
    // The window thread went on meanwhile: the other rows were asked all along.
    signingChannel.status.phase = u"logged-in"_s;
    EXPECT_EQ(WaitForRows({{signing, u"已登录"_s, none, none, none, u"0"_s, u"0"_s, none, {}}}),
              "");
}

// Both fakes begin with the same status and differ only in fromBeforeWatch, so the rows must look
// alike however the figures reach the model.
TEST_F(AccountsModelTest, AWatchedClientTellsItsChangesAndOneFromBeforeWatchIsAsked) {
    const QString watched = Folder(u"watched"_s);
    const QString older = Folder(u"older"_s);
    control::Status status = ClientStatus(u"logged-in"_s, u"wild"_s);
    status.battles = 1;
    FakeChannel watchedChannel(watched, status);
    FakeChannel olderChannel(older, status);
    olderChannel.fromBeforeWatch = true;
    ASSERT_TRUE(watchedChannel.Listen());
    ASSERT_TRUE(olderChannel.Listen());

    Open({watched, older});
    const QString none = u"—"_s;
    EXPECT_EQ(WaitForRows({{watched, u"已登录"_s, none, u"刷野"_s, none, u"1"_s, u"0"_s, none, {}},
                           {older, u"已登录"_s, none, u"刷野"_s, none, u"1"_s, u"0"_s, none, {}}}),
              "");
    // The watched one is never asked again: its one connection stays.
    EXPECT_TRUE(QTest::qWaitFor([&] { return watchedChannel.Peers() == 1; }, 5000));

    // Only the fakes' own status is changed; the model has to learn of it by itself. The last log
    // line is set for the watched client alone, so the older one's row keeps an empty cell there.
    watchedChannel.status.battles = 2;
    watchedChannel.status.lastLog = u"第2场战斗结束"_s;
    olderChannel.status.battles = 2;
    EXPECT_EQ(WaitForRows({{watched, u"已登录"_s, none, u"刷野"_s, none, u"2"_s, u"0"_s, none,
                            u"第2场战斗结束"_s},
                           {older, u"已登录"_s, none, u"刷野"_s, none, u"2"_s, u"0"_s, none, {}}}),
              "");
    // Checked without a wait: at the moment the new figure is shown there must still be exactly
    // one connection.
    EXPECT_EQ(watchedChannel.Peers(), 1);

    // A newer client in the old one's folder is watched.
    olderChannel.Vanish();
    EXPECT_EQ(WaitForRows({{older, u"未运行"_s, none, none, none, none, none, none, {}}}), "");
    // The same fake comes back in the same folder, now able to be watched. Battles go to 3 so that
    // the row cannot match on the 2 left from before. What the model learnt about the old client
    // must not stick to the folder.
    olderChannel.fromBeforeWatch = false;
    olderChannel.status.battles = 3;
    ASSERT_TRUE(olderChannel.Listen());
    EXPECT_EQ(WaitForRows({{older, u"已登录"_s, none, u"刷野"_s, none, u"3"_s, u"0"_s, none, {}}}),
              "");
    EXPECT_TRUE(QTest::qWaitFor([&] { return olderChannel.Peers() == 1; }, 5000));
}

TEST_F(AccountsModelTest, SumsRatesOverTheLastHourAndSamplesExperience) {
    const QString first = Folder(u"first"_s);
    const QString second = Folder(u"second"_s);
    control::Status a = ClientStatus(u"logged-in"_s, u"wild"_s);
    a.account = u"100001"_s;
    a.expPerHour = 1000;
    control::Status b = a;
    b.account = u"100002"_s;
    b.expPerHour = 2500;
    FakeChannel firstChannel(first, a);
    FakeChannel secondChannel(second, b);
    ASSERT_TRUE(firstChannel.Listen());
    ASSERT_TRUE(secondChannel.Listen());

    // Milliseconds. A fixed start makes rates and sample times exact, however long the waits
    // really take.
    const qint64 start = 1'700'000'000'000;
    qint64 now = start;
    Open({first, second});
    // The clock reads now by reference, so assigning to now moves the model's time. It is set
    // before the first wait because the first point of each plot is later expected at exactly
    // start.
    Model()->SetClock([&now] { return now; });
    // Asks for the battle count as well as an answer, so that an answer from before a change does
    // not end the wait.
    auto answered = [&](const QString& folder, qint64 battles) {
        return RowOf(folder).reach == accounts::AccountRow::Reach::Answered &&
               RowOf(folder).status.battles == battles;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered(first, 0) && answered(second, 0); }, 10000));
    EXPECT_EQ(Model()->ExpPerHourSum(), 3500);
    EXPECT_EQ(Shown(first, Column::BattlesPerHourColumn), u"—"_s) << "too soon to tell";
    // No value at all, rather than a sum of 0, while no row has a rate.
    EXPECT_FALSE(Model()->BattlesPerHourSum().has_value());

    // Half an hour later: ten battles and five.
    now = start + 30 * 60'000;
    // The clock was moved before the counts change, so the new answers fall half an hour after the
    // first. Ten battles in 30 minutes make 20 per hour and five make 10, together 30.
    firstChannel.status.battles = 10;
    secondChannel.status.battles = 5;
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered(first, 10) && answered(second, 5); }, 10000));
    EXPECT_EQ(Shown(first, Column::BattlesPerHourColumn), u"20"_s);
    EXPECT_EQ(Shown(second, Column::BattlesPerHourColumn), u"10"_s);
    // value_or(-1) turns a missing sum into a failed comparison instead of an exception or
    // undefined read.
    EXPECT_DOUBLE_EQ(Model()->BattlesPerHourSum().value_or(-1), 30);

    // Each account's plot began at its first answer; the minute's sample adds to it.
    secondChannel.status.expPerHour = 3000;
    // The new rate must have reached the row before the sample is taken, or the sample would hold
    // 2500 again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return RowOf(second).status.expPerHour == 3000; }, 10000));
    Model()->SampleNow();
    const std::vector<accounts::ExpSeries> history = Model()->ExpHistory();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].name, u"100001"_s);
    EXPECT_EQ(history[1].name, u"100002"_s);
    // One point from the first answer and one from SampleNow. The change of rate in between, and
    // the answers with new battles, add none of their own.
    ASSERT_EQ(history[1].points.size(), 2u);
    EXPECT_EQ(history[1].points[0].atMs, start);
    EXPECT_EQ(history[1].points[0].perHour, 2500);
    EXPECT_EQ(history[1].points[1].atMs, now);
    EXPECT_EQ(history[1].points[1].perHour, 3000);
    EXPECT_EQ(Model()->ExpPerHourSum(), 4000);

    // An account whose client is gone adds nothing.
    secondChannel.Vanish();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return RowOf(second).reach == accounts::AccountRow::Reach::NoClient; }, 10000));
    // Of 1000 + 3000 only the first account's 1000 is left, and of 20 + 10 battles per hour only
    // its 20.
    EXPECT_EQ(Model()->ExpPerHourSum(), 1000);
    EXPECT_DOUBLE_EQ(Model()->BattlesPerHourSum().value_or(-1), 20);
}

// Battles per hour come with experience per hour, both the session's as the client tells them:
// a row never shows figures for the one and "—" for the other.
TEST_F(AccountsModelTest, BattlesPerHourAreShownWithExperiencePerHourFromTheFirstAnswer) {
    const QString playing = Folder(u"playing"_s);
    control::Status status = ClientStatus(u"logged-in"_s, u"wild"_s);
    status.battles = 40;
    status.expPerHour = 5400;
    // Told by the client, so the rate is there at the first answer, with no clock moved on to
    // measure it. The cell rounds 81.6 to "82"; the sum keeps the fraction.
    status.battlesPerHour = 81.6;
    FakeChannel channel(playing, status);
    ASSERT_TRUE(channel.Listen());
    Open({playing});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return RowOf(playing).reach == accounts::AccountRow::Reach::Answered; }, 10000));
    EXPECT_EQ(Shown(playing, Column::ExpPerHourColumn), u"5400"_s);
    EXPECT_EQ(Shown(playing, Column::BattlesPerHourColumn), u"82"_s);
    EXPECT_DOUBLE_EQ(Model()->BattlesPerHourSum().value_or(-1), 81.6);
}

TEST_F(AccountsModelTest, AFileInPlaceOfAFolderIsShownAsSuchAndCannotBeStarted) {
    const QString file = m_dir.filePath(u"plain"_s);
    WriteFile(file, "not a folder");
    Open({file});
    // Rows are looked up by the normalised path, so the expected key goes through NormalFolder as
    // well.
    EXPECT_EQ(WaitForRows({{accounts::NormalFolder(file),
                            u"不是文件夹"_s,
                            u"—"_s,
                            u"—"_s,
                            u"—"_s,
                            u"—"_s,
                            u"—"_s,
                            u"—"_s,
                            {}}}),
              "");
    EXPECT_FALSE(accounts::ActionsFor(RowOf(accounts::NormalFolder(file))).launch);
}

TEST_F(AccountsModelTest, AChannelOfAnotherUserIsNeverAskedAndSaysWhose) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a socket to a second local user needs root; these tests run as "
                        "uid "
                     << ::geteuid();
    const QString theirs = Folder(u"theirs"_s);
    // Listens under the very name a client of this folder would use, so the model does find a
    // channel there and has to decide by its owner.
    QLocalServer impostor;
    ASSERT_TRUE(impostor.listen(control::ControlServerName(theirs)));
    // lchown changes the socket's own entry and would not follow a link. Handing it to another uid
    // is the step that needs root.
    ASSERT_EQ(::lchown(QFile::encodeName(impostor.fullServerName()).constData(), 65534, 65534), 0);
    int connections = 0;
    QObject::connect(&impostor, &QLocalServer::newConnection, [&] { ++connections; });
    Open({theirs});
    // getpwuid gives null when the system has no entry for the uid; the row is then expected to
    // name the number. The name is copied into a QString at once, because the returned record may
    // be overwritten by a later call.
    const passwd* nobody = ::getpwuid(65534);
    const QString who =
        nobody ? u"用户 "_s + QString::fromLocal8Bit(nobody->pw_name) : u"用户 uid 65534"_s;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return Shown(theirs, Column::StateColumn).startsWith(u"无权访问（通道属于"_s + who);
        },
        10000))
        << Shown(theirs, Column::StateColumn).toStdString();
    // By now the row has its final text and the event loop has run, so a connection made on the
    // way to it would have been counted.
    EXPECT_EQ(connections, 0);
    EXPECT_FALSE(accounts::ActionsFor(RowOf(theirs)).launch);
    EXPECT_FALSE(accounts::ActionsFor(RowOf(theirs)).quit);
}
