// xingye-ctl bag and stats: what the client answers from its records and the statistics window's
// summary, and what a player reads of it at a terminal.

#include "control/bag_answer.h"
#include "ctl/view_commands.h"
#include "play/control_views.h"
#include "stats/figure_rows.h"
#include "stats/figures_json.h"
#include "util/gbk.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace xy;
using namespace Qt::StringLiterals;

namespace {

// Takes the pet bag and the statistics along the way they travel between client and terminal, all
// in one process. Records and summaries become JSON answers in play, are read back by control and
// stats, and end as the tables or JSON of ctl. The later tests run whole commands, with a lambda
// returning a ready Reply in place of the channel. Args splits at spaces, so no argument here can
// contain one.
QStringList Args(const char* line) {
    return (u"xingye-ctl "_s + QString::fromUtf8(line)).split(u' ', Qt::SkipEmptyParts);
}

// A record holds its figures as GBK text, so level and toGo can be given words as well as digits;
// 满级 in toGo is how a pet at the top level appears. The number is the same for each pet because no
// expectation reads it.
PetRecord Pet(const char* name, const char* level, const char* toGo) {
    PetRecord pet;
    pet.number = GbkFromUtf8("012");
    pet.name = GbkFromUtf8(name);
    pet.level = GbkFromUtf8(level);
    pet.experienceToGo = GbkFromUtf8(toGo);
    return pet;
}

stats::StatsSummary SomeFigures() {
    stats::StatsSummary summary;
    // 2 hours, 5 minutes and 59.999 seconds: one millisecond short of the sixth minute, so a table
    // that rounded instead of cutting would show 6 分.
    summary.session.runTimeMs = 2 * 3'600'000 + 5 * 60'000 + 59'999;
    summary.session.battles = 41;
    summary.session.experience = 5400;
    summary.session.unknownExperience = 2;
    summary.session.levelUps = 1;
    summary.session.awards.money = 120;
    summary.session.connectionLosses = 1;
    // Copied once the session is filled and before today's own figures are set. What is not set
    // below stays equal in both, while battles, 41 against 333, and the other changed figures
    // reveal a mix-up of the two periods.
    summary.today = summary.session;
    summary.today.runTimeMs = 7 * 3'600'000 + 1000;
    summary.today.battles = 333;
    summary.today.experience = 77'777;
    summary.today.templeRuns = 3;
    summary.today.creditCycles = 4;
    summary.today.awards.credits = 9;
    summary.firstPetLevel = 23;
    summary.hoursToNextLevel = 2.0; // a whole minute, where a rounding would show one less
    return summary;
}

// Says only that the client replied; the answer inside may still be a refusal, as in the test with
// ErrorAnswer.
control::Reply Answered(const QJsonObject& answer) {
    return {control::Reply::Outcome::Answered, answer, {}};
}

TEST(CtlViews, TheBagAnswerHasTheSixSlotsAsTheBagWindowListsThem) {
    PetBag bag;
    // Three pets are set and three records stay empty. All six slots are answered, so an empty
    // place is still listed with its number.
    bag.count = 3;
    bag.pets = {Pet("火花龙", "23", "1200"),
                Pet("水灵", "100", "满级"),
                Pet("草儿", "5", "-3"),
                {},
                {},
                {}};
    const QList<control::BagPet> pets = control::BagFromAnswer(play::BagAnswerOf(bag));
    ASSERT_EQ(pets.size(), 6);
    EXPECT_EQ(pets[0].name, u"火花龙"_s);
    EXPECT_EQ(pets[0].level, 23);
    EXPECT_EQ(pets[0].experienceToNext, 1200);
    EXPECT_FALSE(pets[0].topLevel);
    EXPECT_TRUE(pets[1].topLevel);
    // 满级 is no number, so the experience has no value and topLevel carries the meaning instead.
    EXPECT_EQ(pets[1].experienceToNext, std::nullopt);
    // A negative figure is passed on as it is, neither dropped nor raised to 0.
    EXPECT_EQ(pets[2].experienceToNext, -3);
    // Slots count from 1, so index 5 is slot 6, and an empty slot keeps its number.
    EXPECT_EQ(pets[5].slot, 6);
    EXPECT_TRUE(pets[5].name.isEmpty());
    EXPECT_EQ(pets[5].level, std::nullopt);

    // Columns are padded by width on the terminal, where a Chinese character takes two places: 火花龙
    // is 6 wide and gets 2 spaces, 名字 is 4 wide and gets 4, so both fill 8.
    EXPECT_EQ(ctl::BagTable(pets), u"位置  名字    等级  升级还需经验\n"
                                   u"1     火花龙  23    1200\n"
                                   u"2     水灵    100   满级\n"
                                   u"3     草儿    5     -3\n"
                                   u"4     -       -     -\n"
                                   u"5     -       -     -\n"
                                   u"6     -       -     -\n"_s);
    // Before the game has listed the bag there is nothing to show, and that is said.
    EXPECT_TRUE(play::BagAnswerOf({}).value("pets"_L1).toArray().isEmpty());
    // An unlisted bag is an empty list, not six empty slots, and that difference is what selects
    // this sentence over a table of dashes.
    EXPECT_EQ(ctl::BagTable({}), u"宠物背包还没有列出（打开宠物窗口或开始挂机后就有）\n"_s);
}

TEST(CtlViews, WhatAPetIsNamedCannotForgeARowOrReachTheTerminal) {
    const QString table = ctl::BagTable({{1, u"龙\n7     假的\x1b[2J"_s, 1, 5, false}});
    // One newline after the heading and one after the single row. The newline inside the name is
    // printed as \n in two characters, so it cannot start a seventh slot's row.
    EXPECT_EQ(table.count(u'\n'), 2) << table.toStdString();
    EXPECT_TRUE(table.contains(u"龙\\n7     假的\\e[2J"_s)) << table.toStdString();
}

TEST(CtlViews, TheStatsTableShowsTheWindowsOwnRowsAfterTheChannel) {
    const stats::StatsSummary summary = SomeFigures();
    // The answer as the client sends it, read back as xingye-ctl reads it.
    const QJsonObject answer = play::StatsAnswerOf(summary);
    EXPECT_TRUE(answer.value("ok"_L1).toBool());
    // Goes through JSON text and back, so the comparison covers only what survives being sent, not
    // what the object held in memory.
    const QJsonObject line = QJsonDocument::fromJson(QJsonDocument(answer).toJson()).object();
    const stats::StatsSummary read = stats::FiguresFromJson(line);
    const std::vector<stats::FigureRow> window = stats::FigureRows(summary);
    const std::vector<stats::FigureRow> shown = stats::FigureRows(read);
    // Has to stop the test on a difference, since the loop indexes both lists by the window's
    // size.
    ASSERT_EQ(shown.size(), window.size());
    for (std::size_t i = 0; i < window.size(); ++i) {
        EXPECT_EQ(shown[i].caption, window[i].caption);
        EXPECT_EQ(shown[i].session, window[i].session) << window[i].caption.toStdString();
        EXPECT_EQ(shown[i].today, window[i].today) << window[i].caption.toStdString();
    }
    for (const bool today : {false, true}) {
        const QStringList lines = ctl::StatsTable(read, today).split(u'\n', Qt::SkipEmptyParts);
        // One line for each row of the window, plus the heading; hence the i + 1 below.
        ASSERT_EQ(lines.size(), static_cast<qsizetype>(window.size()) + 1);
        EXPECT_EQ(lines[0].split(u' ', Qt::SkipEmptyParts),
                  (QStringList{u"项目"_s, today ? u"今天"_s : u"本次"_s}));
        for (std::size_t i = 0; i < window.size(); ++i) {
            const QString& value = today ? window[i].today : window[i].session;
            EXPECT_TRUE(lines[static_cast<qsizetype>(i) + 1].startsWith(window[i].caption));
            // The two spaces before the value make the whole of it count: a row ending in 141
            // would not pass for 41.
            EXPECT_TRUE(lines[static_cast<qsizetype>(i) + 1].endsWith(u"  "_s + value))
                << lines[static_cast<qsizetype>(i) + 1].toStdString();
        }
    }
    const QString session = ctl::StatsTable(read, false);
    // The 59.999 seconds beyond the fifth minute are cut off.
    EXPECT_TRUE(session.contains(u"运行时间        2 小时 5 分\n"_s)) << session.toStdString();
    EXPECT_TRUE(session.contains(u"距下一级        2 小时 0 分\n"_s)) << session.toStdString();
    EXPECT_TRUE(ctl::StatsTable(read, true).contains(u"战斗次数        333\n"_s));
}

TEST(CtlViews, StatsJsonHasEnglishKeysForTheChosenPeriod) {
    const stats::StatsSummary summary = SomeFigures();
    const QJsonObject session = ctl::StatsJson(u"/a"_s, summary, false);
    EXPECT_EQ(session.value("folder"_L1).toString(), u"/a"_s);
    EXPECT_EQ(session.value("period"_L1).toString(), u"session"_s);
    EXPECT_EQ(session.value("battles"_L1).toInteger(), 41);
    // JSON keeps the exact 7559999 ms, where the table shows only hours and minutes.
    EXPECT_EQ(session.value("run_time_ms"_L1).toInteger(), summary.session.runTimeMs);
    EXPECT_DOUBLE_EQ(session.value("exp_per_hour"_L1).toDouble(),
                     summary.session.ExperiencePerHour());
    EXPECT_EQ(session.value("first_pet_level"_L1).toInt(), 23);
    // 2.0 hours given in seconds: 2 × 3600 = 7200.
    EXPECT_EQ(session.value("next_level_s"_L1).toInteger(), 7200);
    const QJsonObject today = ctl::StatsJson(u"/a"_s, summary, true);
    EXPECT_EQ(today.value("period"_L1).toString(), u"today"_s);
    EXPECT_EQ(today.value("battles"_L1).toInteger(), 333);
    EXPECT_EQ(today.value("temple_runs"_L1).toInteger(), 3);
    // When the time to the next level is not known the key is null, so a script cannot take it for
    // 0 seconds.
    EXPECT_TRUE(ctl::StatsJson(u"/a"_s, {}, false).value("next_level_s"_L1).isNull());
}

TEST(CtlViews, TheCommandLinesOfBagAndStats) {
    // The kind is compared even where a usage error is expected: the command word has to be
    // recognised although the rest of the line is wrong. today and json are compared only for
    // valid lines.
    const struct {
        const char* line;
        bool usageError;
        control::RequestKind kind;
        bool today;
        bool json;
    } cases[] = {
        {"bag a", false, control::RequestKind::Bag, false, false},
        {"--json bag a", false, control::RequestKind::Bag, false, true},
        {"stats a", false, control::RequestKind::Stats, false, false},
        {"stats a --today --json", false, control::RequestKind::Stats, true, true},
        {"stats -- -a", false, control::RequestKind::Stats, false, false},
        {"bag a --today", true, control::RequestKind::Bag, false, false},
        {"bag", true, control::RequestKind::Bag, false, false},
        {"stats a b", true, control::RequestKind::Stats, false, false},
        {"stats a --all", true, control::RequestKind::Stats, false, false},
    };
    for (const auto& c : cases) {
        const ctl::ViewCommand command = ctl::ParseViewCommand(Args(c.line));
        EXPECT_EQ(!command.error.isEmpty(), c.usageError) << c.line;
        EXPECT_EQ(command.kind, c.kind) << c.line;
        if (!c.usageError) {
            EXPECT_EQ(command.today, c.today) << c.line;
            EXPECT_EQ(command.json, c.json) << c.line;
        }
    }
    EXPECT_EQ(ctl::ParseViewCommand(Args("stats -- -a")).folder, u"-a"_s);
    EXPECT_TRUE(ctl::ParseViewCommand(Args("bag --help")).help);
}

TEST(CtlViews, ARefusalOrAMissingClientIsSaidAsForEveryRequest) {
    // A refusal comes as an Answered reply with an error inside and gives kRefused. The other two
    // outcomes carry no answer, and both give kNoClient with a message of their own.
    const struct {
        control::Reply reply;
        int code;
        QString err;
    } cases[] = {
        {Answered(control::ErrorAnswer(u"no statistics yet"_s)), ctl::kRefused,
         u"xingye-ctl: a: 还没有统计（登录后才有）\n"_s},
        {{control::Reply::Outcome::NoClient, {}, {}},
         ctl::kNoClient,
         u"xingye-ctl: a 中没有正在运行的客户端\n"_s},
        {{control::Reply::Outcome::NotAFolder, {}, {}},
         ctl::kNoClient,
         u"xingye-ctl: a: 不是文件夹\n"_s},
    };
    for (const auto& c : cases) {
        ctl::Output output;
        // Starts as a kind that stats does not ask for, so the check below fails if the asking
        // function was not called.
        control::RequestKind asked = control::RequestKind::Status;
        const int code = ctl::RunView(ctl::ParseViewCommand(Args("stats a")), output,
                                      [&](const QString&, const control::Request& request) {
                                          asked = request.kind;
                                          return c.reply;
                                      });
        EXPECT_EQ(asked, control::RequestKind::Stats);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(output.err, c.err);
        EXPECT_TRUE(output.out.isEmpty()) << output.out.toStdString();
    }
}

TEST(CtlViews, BagJsonGivesThePetsWithTheirFolder) {
    PetBag bag;
    bag.count = 1;
    bag.pets = {Pet("火花龙", "23", "1200"), {}, {}, {}, {}, {}};
    ctl::Output output;
    EXPECT_EQ(ctl::RunView(ctl::ParseViewCommand(Args("bag a --json")), output,
                           [&](const QString&, const control::Request&) {
                               return Answered(play::BagAnswerOf(bag));
                           }),
              ctl::kAllAnswered);
    const QJsonObject object = QJsonDocument::fromJson(output.out.toUtf8()).object();
    EXPECT_EQ(object.value("folder"_L1).toString(), u"a"_s);
    const QJsonArray pets = object.value("pets"_L1).toArray();
    ASSERT_EQ(pets.size(), 6);
    // Compares the whole object, so a key added to or removed from the JSON fails here as well as
    // a changed value.
    EXPECT_EQ(pets[0].toObject(), (QJsonObject{{u"slot"_s, 1},
                                               {u"name"_s, u"火花龙"_s},
                                               {u"level"_s, 23},
                                               {u"exp_to_next"_s, 1200},
                                               {u"top_level"_s, false}}));
    // An empty slot has its name as null, not as an empty text.
    EXPECT_TRUE(pets[1].toObject().value("name"_L1).isNull());
}

TEST(CtlViews, PlanJsonGivesThePlanOfTheStatusAnswer) {
    const QJsonObject plan{{u"task"_s, 2}, {u"of"_s, 4}, {u"state"_s, u"running"_s}};
    // The plan view has no request of its own: it takes the plan out of an ordinary status answer,
    // which is why this test uses Run and ParseCommand instead of RunView.
    QJsonObject answer = control::OkAnswer();
    answer.insert(u"plan"_s, plan);
    ctl::Output output;
    EXPECT_EQ(ctl::Run(ctl::ParseCommand(Args("plan a --json")), output,
                       [&](const QString&, const control::Request&) { return Answered(answer); }),
              ctl::kAllAnswered);
    const QJsonObject object = QJsonDocument::fromJson(output.out.toUtf8()).object();
    EXPECT_EQ(object.value("folder"_L1).toString(), u"a"_s);
    // The plan is handed on unchanged, with its state still the channel's word running, where the
    // text view translates it.
    EXPECT_EQ(object.value("plan"_L1).toObject(), plan);
}

} // namespace
