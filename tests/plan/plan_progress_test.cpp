// Where the day's plan stands, as the working folder keeps it, and when a client started again
// goes on from it.

#include "plan/plan_progress.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace xy::plan;
using namespace Qt::StringLiterals;

namespace {

// The text must fit the pattern exactly, or the result is an invalid date. The times are local.
QDateTime At(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd HH:mm"_s);
}

// The first task's start, 08:00, is also where the plan's day begins in the cases below.
Plan TwoTasks(Repeat repeat) {
    Plan plan;
    plan.repeat = repeat;
    PlanTask first;
    first.start.at = QTime(8, 0);
    first.until = {TaskEnd::Kind::Battles, 10, {}};
    PlanTask second;
    second.kind = TaskKind::Credit;
    second.until = {TaskEnd::Kind::Minutes, 30, {}};
    plan.tasks = {first, second};
    return plan;
}

// Progress halfway through a day. `task` counts from 0, so 1 is the second task, and `states` has
// one entry per task. The fingerprint ties the progress to the plan it was made from.
PlanProgress AtSecondTask(const Plan& plan) {
    PlanProgress progress;
    progress.plan = PlanFingerprint(plan);
    progress.dayStart = At("2027-01-04 08:00");
    progress.task = 1;
    progress.states = {{TaskState::Done, {}, {}}, {TaskState::Running, {}, {}}};
    progress.counts = {7, 125'000};
    return progress;
}

TEST(PlanProgress, IsWrittenAndReadBackWhole) {
    const Plan plan = TwoTasks(Repeat::Daily);
    PlanProgress progress = AtSecondTask(plan);
    // A failure's reason may hold a line break; it must come back as a space, so that the reason
    // stays on one line of the file.
    progress.states[0] = {TaskState::Failed, u"野怪列表中没有 水灵\n第二行"_s, {}};
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(ProgressFileName());
    ASSERT_TRUE(SaveProgress(path, progress));
    const std::optional<PlanProgress> read = LoadProgress(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->plan, progress.plan);
    EXPECT_EQ(read->dayStart, progress.dayStart);
    EXPECT_EQ(read->task, 1);
    EXPECT_EQ(read->counts, progress.counts);
    ASSERT_EQ(read->states.size(), 2);
    EXPECT_EQ(read->states[0].state, TaskState::Failed);
    EXPECT_EQ(read->states[0].reason, u"野怪列表中没有 水灵 第二行"_s);
    EXPECT_EQ(read->states[1].state, TaskState::Running);
}

TEST(PlanProgress, ADamagedOrMissingFileIsNoProgress) {
    const Plan plan = TwoTasks(Repeat::Daily);
    const QByteArray whole = ProgressBytes(AtSecondTask(plan));
    // The undamaged bytes must parse first, so that each failure below comes from the damage.
    EXPECT_TRUE(ParseProgress(whole).has_value());
    // In turn: empty, cut off before the `task` line, an unknown state word, a negative count and
    // plain binary. `replace` changes its object, hence the copies; if its word were no longer in
    // the file, the bytes would stay whole and the check would fail.
    for (const QByteArray& bad :
         {QByteArray(), whole.left(whole.indexOf("task =")),
          QByteArray(whole).replace("done", "fine"),
          QByteArray(whole).replace("runs = 7", "runs = -7"), QByteArray(4096, '\xff')})
        EXPECT_FALSE(ParseProgress(bad).has_value()) << bad.left(80).toStdString();
    QTemporaryDir dir;
    EXPECT_FALSE(LoadProgress(QDir(dir.path()).filePath(ProgressFileName())).has_value());
}

TEST(PlanProgress, AClientStartedAgainGoesOnTheSameDayOfTheSamePlanOnly) {
    const Plan daily = TwoTasks(Repeat::Daily);
    const Plan once = TwoTasks(Repeat::Once);
    Plan edited = daily;
    // One count changed from 30 to 31 is enough to make it another plan.
    edited.tasks[1].until.count = 31;
    PlanProgress finished = AtSecondTask(daily);
    // One past the last index of two tasks, which means that the day is finished.
    finished.task = 2;
    // Progress already set for the next day, with nothing begun. It must be kept although its day
    // start is still ahead.
    PlanProgress tomorrows = AtSecondTask(daily);
    tomorrows.dayStart = At("2027-01-05 08:00");
    tomorrows.task = 0;
    tomorrows.states = {{}, {}};
    struct Case {
        const char* name;
        PlanProgress progress;
        const Plan* plan;
        const char* now;
        bool goesOn;
    };
    // A day lasts from one 08:00 to the next, not to midnight: at 07:59 the next morning the
    // progress still holds, and at 08:00 it does not.
    const Case cases[] = {
        {"the same day", AtSecondTask(daily), &daily, "2027-01-04 10:00", true},
        {"past midnight, before the next day's start", AtSecondTask(daily), &daily,
         "2027-01-05 07:59", true},
        {"the next day has begun", AtSecondTask(daily), &daily, "2027-01-05 08:00", false},
        {"a plan run once, the same day", AtSecondTask(daily), &once, "2027-01-04 10:00", false},
        {"another plan", AtSecondTask(daily), &edited, "2027-01-04 10:00", false},
        {"a day played to its end", finished, &daily, "2027-01-04 22:00", false},
        {"the next day waits for its start", tomorrows, &daily, "2027-01-04 23:00", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GoesOnFrom(c.progress, *c.plan, At(c.now)), c.goesOn) << c.name;
}

} // namespace
