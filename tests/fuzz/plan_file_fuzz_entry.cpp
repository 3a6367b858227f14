/*
 * Checks that a plan survives being written and read again. The input is parsed, and if it is
 * accepted its plan goes through PlanBytes and ParsePlan once more. The result is compared with
 * what Written says the file can keep, not with the first plan itself, and is then written a
 * second time to compare the bytes. The first failed check ends the run.
 */
#include "plan_file_fuzz_entry.h"

#include "plan/plan_file.h"

#include <QByteArray>

namespace xy::fuzz {

namespace {

// The plan as the file can keep it: each value on its line, a line end inside one a blank, no
// blank before a semicolon (that would start a comment).
plan::Plan Written(plan::Plan plan) {
    const auto oneLine = [](QString& value) {
        value = value.replace(u'\r', u' ').replace(u'\n', u' ');
        // One pass is not enough for several blanks: "a  ;" becomes "a ;" and only the next pass
        // makes it "a;".
        while (value.contains(QStringLiteral(" ;")))
            value.replace(QStringLiteral(" ;"), QStringLiteral(";"));
        // Trimming comes last, because line ends at either edge have just become blanks.
        value = value.trimmed();
    };
    for (plan::PlanTask& task : plan.tasks) {
        oneLine(task.map);
        oneLine(task.monster);
        oneLine(task.skill);
        oneLine(task.pet);
    }
    return plan;
}

} // namespace

PlanFileRun RunPlanFileInput(const std::uint8_t* data, std::size_t size) {
    PlanFileRun run;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const plan::PlanRead read = plan::ParsePlan(bytes);
    run.problems = static_cast<int>(read.problems.size());
    for (const QString& problem : read.problems)
        if (problem.isEmpty() || problem.contains(u'\n'))
            return run.failed = "a problem is empty or more than one line", run;
    // A refused plan is a valid outcome: the run ends with its problems counted, no tasks and no
    // failure.
    if (!read.Ok())
        return run;
    run.tasks = static_cast<int>(read.plan.tasks.size());
    const QByteArray written = plan::PlanBytes(read.plan);
    const plan::PlanRead again = plan::ParsePlan(written);
    if (!again.Ok())
        return run.failed =
                   "the written plan has problems: " + again.problems.join(u' ').toStdString(),
               run;
    if (!(again.plan == Written(read.plan)))
        return run.failed = "the written plan reads back otherwise", run;
    if (plan::PlanBytes(again.plan) != written)
        return run.failed = "the plan is written otherwise the second time", run;
    return run;
}

} // namespace xy::fuzz
