// plan.ini: a file of every kind of task read as written, written back to the same plan, and a
// file that cannot be understood said line by line and not run.

#include "plan/plan_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xy::plan;
using namespace Qt::StringLiterals;

namespace {

// The section numbers have a gap on purpose: sorted as text, `task10` would come before `task2`,
// but it must be read last. The project line also carries a trailing comment, which must not
// become part of the value.
const QByteArray kExample = R"(; the day
[plan]
version = 1
repeat = daily

[task1]
kind = wild
map = 20101
monster = 小火猴
skill = 2
until = battles:20
start = 08:00

[task2]
kind = temple
method = 单瓦双暴-万神殿1
pet = 喵喵
until = level:40

[task3]
kind = credit
project = 体能   ; a part of its name
until = at:23:00
start = after

[task10]
kind = wild
until = minutes:90
)";

TEST(PlanFile, ReadsEveryKindOfTaskInTheOrderOfTheirNumbers) {
    const PlanRead read = ParsePlan(kExample);
    ASSERT_TRUE(read.Ok()) << read.problems.join(u'\n').toStdString();
    EXPECT_EQ(read.plan.repeat, Repeat::Daily);
    ASSERT_EQ(read.plan.tasks.size(), 4);
    const PlanTask& wild = read.plan.tasks[0];
    EXPECT_EQ(wild.kind, TaskKind::Wild);
    EXPECT_EQ(wild.map, u"20101"_s);
    EXPECT_EQ(wild.monster, u"小火猴"_s);
    EXPECT_EQ(wild.skill, u"2"_s);
    // The fields of `TaskEnd` are the kind, a count and a time; the count is used here and the
    // time stays empty.
    EXPECT_EQ(wild.until, (TaskEnd{TaskEnd::Kind::Battles, 20, {}}));
    EXPECT_EQ(wild.start.at, QTime(8, 0));
    const PlanTask& temple = read.plan.tasks[1];
    EXPECT_EQ(temple.kind, TaskKind::Temple);
    // A method written by name is read as its number; the numbers themselves, 0 to 3, are what the
    // error message for a bad method names.
    EXPECT_EQ(temple.method, 2);
    EXPECT_EQ(temple.pet, u"喵喵"_s);
    EXPECT_EQ(temple.until, (TaskEnd{TaskEnd::Kind::Level, 40, {}}));
    // This task has no `start` line, so no time is set, as opposed to midnight.
    EXPECT_FALSE(temple.start.at.has_value());
    const PlanTask& credit = read.plan.tasks[2];
    EXPECT_EQ(credit.project, 2);
    // For an end at a clock time the count is 0 and the time holds the value.
    EXPECT_EQ(credit.until, (TaskEnd{TaskEnd::Kind::At, 0, QTime(23, 0)}));
    EXPECT_EQ(read.plan.tasks[3].until, (TaskEnd{TaskEnd::Kind::Minutes, 90, {}}));
    EXPECT_TRUE(read.plan.tasks[3].map.isEmpty());
}

// Compares the plan after a full trip through the disk, then the raw bytes, since two plans can be
// equal while the file's layout has changed.
TEST(PlanFile, WritesThePlanBackAsItWasRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(PlanFileName());
    const Plan plan = ParsePlan(kExample).plan;
    ASSERT_TRUE(SavePlan(path, plan));
    const PlanRead again = LoadPlan(path);
    ASSERT_TRUE(again.Ok()) << again.problems.join(u'\n').toStdString();
    EXPECT_EQ(again.plan, plan);
    QFile file(path);
    // Opened without text mode, so the bytes are seen as stored and a `\r\n` line end would fail
    // the checks below.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("version = 1\n"));
    // The task read from `[task10]` is written as `[task4]`: the numbers only give the order, and
    // saving closes the gaps.
    EXPECT_TRUE(bytes.contains("[task4]\nkind = wild\n"));
}

TEST(PlanFile, AValueStaysOnItsLine) {
    Plan plan;
    PlanTask task;
    // Written as it is, this value would open a second section and add a task. Each line break
    // must become a space, so that the whole stays one value.
    task.monster = u"小火猴\n[task2]\nkind = credit"_s;
    plan.tasks = {task};
    const PlanRead read = ParsePlan(PlanBytes(plan));
    ASSERT_TRUE(read.Ok());
    ASSERT_EQ(read.plan.tasks.size(), 1);
    EXPECT_EQ(read.plan.tasks[0].monster, u"小火猴 [task2] kind = credit"_s);
}

TEST(PlanFile, AValueWithASemicolonKeepsWhatFollowsIt) {
    Plan plan;
    PlanTask task;
    // A semicolon after white space starts a comment, so this value would lose its end if the `\r`
    // simply became a space. The white space before the semicolon has to go as well.
    task.skill = u"火花\r;until = battles:20"_s;
    task.monster = u"小火猴 ; 大火猴"_s;
    plan.tasks = {task};
    const PlanRead read = ParsePlan(PlanBytes(plan));
    ASSERT_TRUE(read.Ok());
    ASSERT_EQ(read.plan.tasks.size(), 1);
    EXPECT_EQ(read.plan.tasks[0].skill, u"火花;until = battles:20"_s);
    // The same rule costs one character: the space before the semicolon is dropped, and what
    // follows it survives.
    EXPECT_EQ(read.plan.tasks[0].monster, u"小火猴; 大火猴"_s);
}

TEST(PlanFile, AFileThatCannotBeUnderstoodSaysEveryProblemWithItsLine) {
    struct Case {
        QByteArray text;
        QString problem;
    };
    const Case cases[] = {
        {"[task1]\nkind = fishing\n", u"第 2 行：kind 应为 wild、temple 或 credit"_s},
        {"[task1]\nkind = wild\nuntil = battles:0\n", u"第 3 行：until“battles:0”无效"_s},
        {"[task1]\nkind = wild\nuntil = at:25:00\n", u"第 3 行：until“at:25:00”无效"_s},
        {"[task1]\nkind = wild\nstart = soon\n", u"第 3 行：start“soon”无效"_s},
        {"[task1]\nkind = wild\nmap = 竞技场\n", u"第 3 行：map“竞技场”不是地图编号"_s},
        {"[task1]\nkind = temple\nmethod = 4\n", u"第 3 行：method“4”不是 0 到 3 的代刷方式"_s},
        {"[task1]\nkind = credit\n", u"第 1 行：project“”不是 0 到 2 的学分项目"_s},
        {"[plan]\nversion = 2\n", u"第 2 行：版本 2 比本程序新，请升级"_s},
        {"[plan]\nrepeat = weekly\n", u"第 2 行：repeat 应为 daily 或 once，而不是“weekly”"_s},
        {"[task1\nkind = wild\n", u"第 1 行：节名缺少“]”"_s},
        {"kind = wild\n", u"第 1 行：无法理解“kind = wild”"_s},
    };
    for (const Case& c : cases) {
        // Adds the input to any failure in this round, as the rows share the same checks.
        SCOPED_TRACE(c.text.toStdString());
        const PlanRead read = ParsePlan(c.text);
        // Fatal, because `first()` below needs a list that is not empty.
        ASSERT_FALSE(read.Ok());
        // Only the end is compared, which leaves room for whatever introduces the line number.
        EXPECT_TRUE(read.problems.first().endsWith(c.problem))
            << read.problems.first().toStdString();
    }
}

// A bad line of a megabyte, or a value as long, is quoted by its start: what the status log, the
// control channel and stderr say of it stays a sentence.
TEST(PlanFile, ALongBadLineIsQuotedByItsStartOnly) {
    const QByteArray huge(1'000'000, 'x');
    // The long run is put in each place that a message may quote: a line of no known form, the
    // values of several keys, and a section name. Each text holds just one mistake, so exactly one
    // problem is expected.
    const QByteArray texts[] = {
        huge + "\n",
        "[task1]\nkind = wild\nuntil = " + huge + "\n",
        "[task1]\nkind = wild\nstart = " + huge + "\n",
        "[task1]\nkind = wild\nmap = " + huge + "\n",
        "[task1]\nkind = temple\nmethod = " + huge + "\n",
        "[task1]\nkind = credit\nproject = " + huge + "\n",
        "[plan]\nrepeat = " + huge + "\n",
        "[plan]\nversion = " + huge + "\n",
        "[task" + huge + "]\nkind = wild\n",
    };
    for (const QByteArray& text : texts) {
        const PlanRead read = ParsePlan(text);
        ASSERT_EQ(read.problems.size(), 1) << text.left(40).toStdString();
        EXPECT_LT(read.problems.first().size(), 120)
            << read.problems.first().left(200).toStdString();
        // The quote must keep at least ten characters, then show an ellipsis and the opening of a
        // total.
        EXPECT_TRUE(read.problems.first().contains(u"xxxxxxxxxx…（共 "_s))
            << read.problems.first().left(200).toStdString();
    }
}

TEST(PlanFile, AFileOfManyBadLinesSaysItsFirstOnesAndCountsTheRest) {
    QByteArray text;
    for (int i = 0; i < 10000; ++i)
        text += "nonsense\n";
    const PlanRead read = ParsePlan(text);
    // The list holds the first `kProblemsSaid` problems and one closing line that counts the rest.
    ASSERT_EQ(read.problems.size(), kProblemsSaid + 1);
    EXPECT_TRUE(read.problems.first().endsWith(u"第 1 行：无法理解“nonsense”"_s));
    // 10000 bad lines less 9980 leaves 20 listed, so this number has to change along with
    // `kProblemsSaid`.
    EXPECT_EQ(read.problems.last(), u"计划文件 plan.ini 还有 9980 处错误没有列出"_s);
}

TEST(PlanFile, AMissingFileIsAnEmptyPlanAndAFolderInItsPlaceCannotBeRead) {
    QTemporaryDir dir;
    const PlanRead missing = LoadPlan(dir.filePath(PlanFileName()));
    EXPECT_TRUE(missing.Ok());
    // `exists` is what tells a missing file from an empty one, as both read without problems.
    EXPECT_FALSE(missing.exists);
    EXPECT_TRUE(missing.plan.tasks.isEmpty());
    // A folder under the file's name is there but cannot be opened as a file, so it must be an
    // error and not pass for a missing plan.
    ASSERT_TRUE(QDir(dir.path()).mkdir(PlanFileName()));
    const PlanRead folder = LoadPlan(dir.filePath(PlanFileName()));
    EXPECT_FALSE(folder.Ok());
    EXPECT_TRUE(folder.problems.first().startsWith(u"计划文件 plan.ini 无法读取"_s));
}

TEST(PlanFile, AFileTooBigIsNotRead) {
    QTemporaryDir dir;
    QFile file(dir.filePath(PlanFileName()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Ten bytes over the limit. A line of semicolons is only a comment, so the size alone can be
    // the cause of the problem.
    file.write(QByteArray(kPlanReadLimit + 10, ';'));
    // Closing writes out the buffered bytes before `LoadPlan` opens the file by name.
    file.close();
    const PlanRead read = LoadPlan(file.fileName());
    EXPECT_EQ(read.problems, QStringList{u"计划文件 plan.ini 太大，没有读取"_s});
}

TEST(PlanFile, AFailedWriteLeavesTheOldFile) {
    QTemporaryDir dir;
    // The parent folder does not exist, so the write must fail; saving does not create the folder.
    const QString path = dir.filePath(u"missing-folder/plan.ini"_s);
    EXPECT_FALSE(SavePlan(path, ParsePlan(kExample).plan));
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
