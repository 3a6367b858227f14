// The options file: defaults, a round trip that keeps unknown keys and comments, bad values that
// fall back to their defaults with one line each, the atomic save; and the stop conditions.

#include "util/play_options.h"
#include "auto/stop_conditions.h"

#include "tests/support/time_zone.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xy;
using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Each known key has a value other than its default (max_attempts is 7 and not 20, remember is
// false and not true), so a key the parser overlooks shows up as its default. The comments,
// delay_hint and [window] are there for the parser to carry along without understanding them.
const QString kWritten = QStringLiteral("; 挂机选项\n"
                                        "[reconnect]\n"
                                        "enabled = true        ; 断线重连\n"
                                        "max_attempts = 7\n"
                                        "max_wait_minutes = 90\n"
                                        "delay_hint = fast\n"
                                        "[stop]\n"
                                        "level = 40\n"
                                        "battles = 300\n"
                                        "hours = 7.5\n"
                                        "at = 06:30\n"
                                        "[notify]\n"
                                        "enabled = false\n"
                                        "[sign_in]\n"
                                        "remember = false\n"
                                        "[window]\n"
                                        "x = 12\n");

TEST(PlayOptions, NoFileGivesTheDefaults) {
    // The folder is empty and the options file is never written, so Load meets a missing file.
    // That is an ordinary first start: it gives the defaults and adds nothing to problems.
    QTemporaryDir dir;
    QStringList problems;
    const PlayOptions options =
        PlayOptionsFile::Load(dir.filePath(PlayOptionsFile::FileName()), &problems).Options();
    EXPECT_FALSE(options.reconnect.enabled);
    EXPECT_EQ(options.reconnect.maxAttempts, 20);
    EXPECT_EQ(options.reconnect.maxWaitMinutes, 180);
    EXPECT_TRUE(options.rememberSignIn);
    EXPECT_EQ(options.stop, StopConditions{});
    EXPECT_TRUE(options.notify);
    EXPECT_TRUE(problems.isEmpty());
}

TEST(PlayOptions, ReadsEveryKey) {
    QStringList problems;
    const PlayOptions options = PlayOptionsFile::Parse(kWritten, &problems).Options();
    // An unknown key such as delay_hint, or a whole unknown section such as [window], is not
    // reported as a problem; only a bad value of a known key is.
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    EXPECT_TRUE(options.reconnect.enabled);
    EXPECT_EQ(options.reconnect.maxAttempts, 7);
    EXPECT_EQ(options.reconnect.maxWaitMinutes, 90);
    EXPECT_FALSE(options.rememberSignIn);
    EXPECT_EQ(options.stop.level, 40);
    // The file's key is "battles" while the field is runs.
    EXPECT_EQ(options.stop.runs, 300);
    EXPECT_DOUBLE_EQ(options.stop.hours, 7.5);
    EXPECT_EQ(options.stop.at, QTime(6, 30));
    EXPECT_FALSE(options.notify);
}

TEST(PlayOptions, SavingKeepsUnknownKeysAndCommentsAndAddsMissingKeys) {
    QTemporaryDir dir;
    const QString path = dir.filePath(PlayOptionsFile::FileName());
    // This file has only part of [reconnect] and none of [stop], [notify] or [sign_in], so saving
    // must both edit a line and add missing ones at two levels.
    const QString text = QStringLiteral("; 挂机选项\r\n"
                                        "[reconnect]\r\n"
                                        "enabled = false        ; 断线重连\r\n"
                                        "delay_hint = fast\r\n"
                                        "[window]\r\n"
                                        "x = 12\r\n");
    PlayOptionsFile file = PlayOptionsFile::Parse(text);
    PlayOptions options = file.Options();
    options.reconnect.enabled = true;
    options.stop.at = QTime(23, 5);
    // SetOptions edits the text held by the object. The value of enabled changes in front of its
    // comment, the two missing keys join the end of [reconnect] before [window] begins, and the
    // missing sections follow after the last line. Untouched options are written out too, so
    // level, battles and hours appear as 0.
    file.SetOptions(options);
    ASSERT_TRUE(file.Save(path));

    const PlayOptionsFile loaded = PlayOptionsFile::Load(path);
    // The file's own line ends stay, and the added lines take them too.
    EXPECT_EQ(loaded.Text(), QStringLiteral("; 挂机选项\r\n"
                                            "[reconnect]\r\n"
                                            "enabled = true        ; 断线重连\r\n"
                                            "delay_hint = fast\r\n"
                                            "max_attempts = 20\r\n"
                                            "max_wait_minutes = 180\r\n"
                                            "[window]\r\n"
                                            "x = 12\r\n"
                                            "[stop]\r\n"
                                            "level = 0\r\n"
                                            "battles = 0\r\n"
                                            "hours = 0\r\n"
                                            "at = 23:05\r\n"
                                            "[notify]\r\n"
                                            "enabled = true\r\n"
                                            "[sign_in]\r\n"
                                            "remember = true\r\n"));
    EXPECT_TRUE(loaded.Options().reconnect.enabled);
    EXPECT_EQ(loaded.Options().stop.at, QTime(23, 5));

    // Saving what was read changes nothing.
    PlayOptionsFile again = PlayOptionsFile::Parse(kWritten);
    // kWritten already has every known key, so there is nothing to add, and a value equal to the
    // one read must not be reformatted or lose the padding before its comment.
    again.SetOptions(again.Options());
    EXPECT_EQ(again.Text(), kWritten);
}

TEST(PlayOptions, AValueWrittenWhereAnEmptyValuesCommentBeganReadsBack) {
    // The three texts differ in what follows the equals sign: wide padding, a semicolon with no
    // blank at all, and a hash sign as the comment mark. In each the value is empty, so the new
    // time has to be put in front of a comment.
    for (const QString& text : {u"[stop]\nat =                   ; a time of day\n"_s,
                                u"[stop]\nat=;none\n"_s, u"[stop]\nat = #none\n"_s}) {
        PlayOptionsFile file = PlayOptionsFile::Parse(text);
        PlayOptions options = file.Options();
        options.stop.at = QTime(6, 30);
        file.SetOptions(options);
        QStringList problems;
        // Parsing the text anew checks what the next start would read, which the options still
        // held in file could not show.
        const PlayOptionsFile again = PlayOptionsFile::Parse(file.Text(), &problems);
        EXPECT_TRUE(problems.isEmpty()) << file.Text().toStdString();
        EXPECT_EQ(again.Options().stop.at, QTime(6, 30)) << file.Text().toStdString();
        // The blank after 06:30 is part of what is sought: the value must stand apart from the
        // comment mark even where the line had no blank, as in "at=;none".
        EXPECT_TRUE(file.Text().contains(u"06:30 "_s)) << "the comment stays a comment";
    }
}

// Editors that add a byte order mark on every save leave several at the start; the section after
// them is the section, however the file was read, so a saved level reads back as saved.
TEST(PlayOptions, ASectionAfterRepeatedByteOrderMarksIsReadAndItsSavedValuesReadBack) {
    const QByteArray bom = "\xEF\xBB\xBF";
    // Beyond the four marks, the level consists of vertical tabs, which must count as blank, and
    // the comment ends in the first two bytes of a three-byte UTF-8 character, so the input as a
    // whole is not valid UTF-8.
    const QByteArray bytes = bom + bom + bom + bom + "[stop]\nlevel = \v\v\v; \xE6\x8C\n";
    QStringList problems;
    PlayOptionsFile file = PlayOptionsFile::FromBytes(bytes, &problems);
    EXPECT_EQ(problems.size(), 1) << "the empty level is refused once, as read";
    PlayOptions options = file.Options();
    options.stop.level = 40;
    // Four rounds are enough to go from four marks to none if each trip drops one, so the section
    // is looked for behind differing numbers of marks.
    for (int round = 0; round < 4; ++round) {
        file.SetOptions(options);
        problems.clear();
        // Each trip through a QString may drop one mark.
        file = PlayOptionsFile::Parse(file.Text(), &problems);
        EXPECT_TRUE(problems.isEmpty()) << round << ": " << problems.join(u'\n').toStdString();
        EXPECT_EQ(file.Options().stop.level, 40) << round;
    }
    // If a mark hid the [stop] header, SetOptions would take the section for missing and append
    // another one with its own level line, and the count would be 2.
    EXPECT_EQ(file.Text().count(u"level"_s), 1) << "no second [stop] was added";
}

TEST(PlayOptions, HoursToManyPlacesAreWrittenAsTheyWereRead) {
    // These need more digits than a six-digit format keeps: that would turn 0.3333333 into
    // 0.333333 and 8783.99999999 into 8784.
    for (const char* hours : {"0.3333333", "7.5", "0.1", "8783.99999999"}) {
        PlayOptionsFile file = PlayOptionsFile::Parse(u"[stop]\nhours = %1\n"_s.arg(hours));
        const double read = file.Options().stop.hours;
        file.SetOptions(file.Options());
        // The doubles are compared exactly, without a tolerance, because the written text must
        // give back the very same number.
        EXPECT_EQ(PlayOptionsFile::Parse(file.Text()).Options().stop.hours, read) << hours;
        EXPECT_TRUE(file.Text().contains(QString::fromLatin1(hours))) << hours;
    }
}

TEST(PlayOptions, EachBadValueFallsBackToItsDefaultWithOneLine) {
    struct Case {
        const char* line;
        const char* section;
        std::function<bool(const PlayOptions&)> isDefault;
    };
    // The section belongs to the case because "enabled" falls back to false in [reconnect] but to
    // true in [notify]. 99999999999 does not fit a 32-bit int, while 9999999 does and must be
    // refused by an upper limit. nan compares false with any bound, so a check that only rejects
    // values below or above a limit would let it pass.
    const Case cases[] = {
        {"enabled = maybe", "reconnect", [](const PlayOptions& o) { return !o.reconnect.enabled; }},
        {"max_attempts = 0", "reconnect",
         [](const PlayOptions& o) { return o.reconnect.maxAttempts == 20; }},
        {"max_attempts = 99999999999", "reconnect",
         [](const PlayOptions& o) { return o.reconnect.maxAttempts == 20; }},
        {"level = -3", "stop", [](const PlayOptions& o) { return o.stop.level == 0; }},
        {"battles = ten", "stop", [](const PlayOptions& o) { return o.stop.runs == 0; }},
        {"hours = nan", "stop", [](const PlayOptions& o) { return o.stop.hours == 0; }},
        {"at = 25:00", "stop", [](const PlayOptions& o) { return !o.stop.at; }},
        {"at = 7", "stop", [](const PlayOptions& o) { return !o.stop.at; }},
        {"enabled = 2", "notify", [](const PlayOptions& o) { return o.notify; }},
        {"max_wait_minutes = 0", "reconnect",
         [](const PlayOptions& o) { return o.reconnect.maxWaitMinutes == 180; }},
        {"max_wait_minutes = 9999999", "reconnect",
         [](const PlayOptions& o) { return o.reconnect.maxWaitMinutes == 180; }},
        {"remember = perhaps", "sign_in", [](const PlayOptions& o) { return o.rememberSignIn; }},
    };
    for (const Case& c : cases) {
        QStringList problems;
        const QString text =
            QStringLiteral("[%1]\n%2\n").arg(QLatin1String(c.section), QString::fromUtf8(c.line));
        const PlayOptions options = PlayOptionsFile::Parse(text, &problems).Options();
        EXPECT_TRUE(c.isDefault(options)) << c.line;
        // This is an ASSERT because the next check reads problems[0], which an empty list does not
        // have. A wrong count therefore ends the test at that case.
        ASSERT_EQ(problems.size(), 1) << c.line;
        // The part after the first equals sign is the refused value, for example "-3" from "level
        // = -3"; the problem line must quote it so that the user can find it.
        EXPECT_TRUE(problems[0].contains(QString::fromUtf8(c.line).section(u'=', 1).trimmed()))
            << c.line;
    }
}

TEST(PlayOptions, AFailedSaveLeavesTheOldFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(PlayOptionsFile::FileName());
    ASSERT_TRUE(PlayOptionsFile::Parse(kWritten).Save(path));
    // A folder where the file's temporary sibling should go: the write cannot happen.
    const QString blocked = dir.filePath(QStringLiteral("missing/options.ini"));
    EXPECT_FALSE(PlayOptionsFile::Parse(kWritten).Save(blocked));
    EXPECT_FALSE(QFile::exists(blocked));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), kWritten);
}

TEST(StopConditions, TheFirstConditionMetNamesIt) {
    // The start is at 22:00, so 21:00 has already passed and 23:30 is still to come that evening.
    const QDateTime started(QDate(2026, 12, 14), QTime(22, 0));
    struct Case {
        StopConditions conditions;
        LoopProgress progress;
        // No value means that the loop goes on; otherwise this is the whole line shown for the
        // stop.
        std::optional<QString> line;
    };
    // Limits are met on reaching them: 1.5 hours is 90 minutes, so 89 goes on and 90 stops. Less
    // than an hour is worded in minutes, 0.25 as 15. With nothing set, even 1000 runs do not stop
    // the loop. For 21:00, one hour after the start is 23:00 and goes on, while 23 hours after it
    // is 21:00 the next day and stops; for 23:30, 5400 seconds lead to that same evening.
    const Case cases[] = {
        {{}, {.runs = 1000, .running = 100h, .firstPetLevel = 100}, std::nullopt},
        {{.level = 20}, {.firstPetLevel = 19}, std::nullopt},
        {{.level = 20}, {.firstPetLevel = 20}, u"第一只宠物已达到 20 级，停止"_s},
        {{.runs = 5}, {.runs = 4}, std::nullopt},
        {{.runs = 5}, {.runs = 5}, u"已完成 5 次，停止"_s},
        {{.hours = 1.5}, {.running = 89min}, std::nullopt},
        {{.hours = 1.5}, {.running = 90min}, u"已运行 1.5 小时，停止"_s},
        {{.hours = 0.25}, {.running = 15min}, u"已运行 15 分钟，停止"_s},
        // A time of day that has passed today means tomorrow.
        {{.at = QTime(21, 0)}, {.started = started, .now = started.addSecs(3600)}, std::nullopt},
        {{.at = QTime(21, 0)},
         {.started = started, .now = started.addSecs(23 * 3600)},
         u"已到 21:00，停止"_s},
        {{.at = QTime(23, 30)},
         {.started = started, .now = started.addSecs(5400)},
         u"已到 23:30，停止"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MetStopCondition(c.conditions, c.progress), c.line)
            << (c.line ? c.line->toStdString() : "none");
}

// A stop at a time the spring's change skips comes at the gap's end, not a day later; one the
// autumn's change shows twice comes at its first showing.
TEST(StopConditions, ATimeOfDayWhereTheClockJumpsStopsOnThatDay) {
    // The moments carry their UTC offset because a local time alone is ambiguous when the clock
    // shows it twice; only the condition is a bare time of day.
    struct Case {
        const char* zone;
        const char* started;
        QTime at;
        const char* stops;
    };
    // In the Berlin spring case the clock goes from 02:00 to 03:00, so 02:30 does not exist and
    // the stop comes at 03:00, one real hour after the start at 01:00. In the autumn case 02:30
    // comes first at +02:00 and again an hour later at +01:00, and the first is expected.
    const Case cases[] = {
        {"Europe/Berlin", "2027-03-28T01:00:00+01:00", QTime(2, 30), "2027-03-28T03:00:00+02:00"},
        {"Europe/Berlin", "2027-10-31T01:00:00+02:00", QTime(2, 30), "2027-10-31T02:30:00+02:00"},
        {"America/New_York", "2027-03-14T00:30:00-05:00", QTime(2, 30),
         "2027-03-14T03:00:00-04:00"},
        {"America/New_York", "2027-11-07T00:30:00-04:00", QTime(1, 30),
         "2027-11-07T01:30:00-04:00"},
    };
    for (const Case& c : cases) {
        // The zone must be set before the conversions below, since toLocalTime uses the local zone
        // in force at the call. The scope object lives for one pass, so each case has its own
        // zone.
        const xy::test::TimeZoneScope zone(c.zone);
        const auto local = [](const char* iso) {
            return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toLocalTime();
        };
        const QDateTime started = local(c.started);
        const QDateTime stops = local(c.stops);
        const StopConditions conditions{.at = c.at};
        // One second before the stop and the stop itself are both checked, which pins the moment
        // to the second: choosing the later showing, or the next day, would fail the second check.
        EXPECT_EQ(MetStopCondition(conditions, {.started = started, .now = stops.addSecs(-1)}),
                  std::nullopt)
            << c.zone << " " << c.started;
        EXPECT_TRUE(MetStopCondition(conditions, {.started = started, .now = stops}).has_value())
            << c.zone << " " << c.started;
    }
}

// Unlike a time of day, until has a date and never moves to the next day. A loop started at 09:10
// with until at 09:00 stops at once, and the line names 09:00, the moment set, and not the current
// time. One second before it the loop still goes on.
TEST(StopConditions, AFixedMomentStopsAtItWhenTheLoopStartedAfterTheTimeOfDay) {
    const QDateTime until(QDate(2027, 1, 4), QTime(9, 0));
    const StopConditions conditions{.until = until};
    EXPECT_EQ(
        MetStopCondition(conditions, {.started = until.addSecs(600), .now = until.addSecs(600)}),
        u"已到 09:00，停止"_s);
    EXPECT_EQ(
        MetStopCondition(conditions, {.started = until.addSecs(-60), .now = until.addSecs(-1)}),
        std::nullopt);
}

} // namespace
