/*
 * Turns the plan's position into a small INI text and back, and decides whether a saved position
 * still applies. Saving goes from ProgressBytes to ReplaceFileContent; loading goes through
 * ParseProgress, which gives either a complete result or nothing. GoesOnFrom is a separate step
 * after loading, as only there is the progress compared with the plan and the clock.
 */
#include "plan_progress.h"

#include "plan/plan_schedule.h"
#include "util/file_replace.h"

#include <QCryptographicHash>
#include <QFile>

#include <map>

using namespace Qt::StringLiterals;

namespace xy::plan {

namespace {

// A progress file is a few hundred bytes a task.
constexpr qint64 kProgressReadLimit = 1 << 20;

std::optional<TaskState> StateFromKey(const QString& key) {
    for (TaskState state :
         {TaskState::Waiting, TaskState::Running, TaskState::Done, TaskState::Failed})
        if (key == TaskStateKey(state))
            return state;
    return std::nullopt;
}

// Each value takes one line of the file, so a line break inside a reason would cut it short and
// leave the rest to be read as a line of its own.
QString OneLine(QString text) {
    text.replace(u'\r', u' ').replace(u'\n', u' ');
    return text;
}

} // namespace

QString ProgressFileName() {
    return u"plan-progress.ini"_s;
}

// Hashes the plan as PlanBytes writes it, so a change in that output also makes saved progress
// stop matching.
QByteArray PlanFingerprint(const Plan& plan) {
    return QCryptographicHash::hash(PlanBytes(plan), QCryptographicHash::Sha256).toHex();
}

QByteArray ProgressBytes(const PlanProgress& progress) {
    QString text = u"; 今天的计划进行到哪里（程序自动写入）\n[progress]\n"_s;
    text += u"plan = %1\n"_s.arg(QString::fromLatin1(progress.plan));
    // The offset from UTC is written with the time, so the same moment is read back even if the
    // local zone has changed since.
    text += u"day_start = %1\n"_s.arg(
        progress.dayStart.toOffsetFromUtc(progress.dayStart.offsetFromUtc())
            .toString(Qt::ISODateWithMs));
    // Tasks count from 1 in the file and from 0 in memory: task 0 is written as 1, and
    // ParseProgress takes the 1 off again.
    text += u"task = %1\n"_s.arg(progress.task + 1);
    text += u"runs = %1\n"_s.arg(progress.counts.runs);
    text += u"ran_ms = %1\n"_s.arg(progress.counts.ranMs);
    for (qsizetype i = 0; i < progress.states.size(); ++i) {
        const TaskStatus& status = progress.states[i];
        text += u"state%1 = %2"_s.arg(i + 1).arg(TaskStateKey(status.state));
        if (!status.reason.isEmpty())
            text += u' ' + OneLine(status.reason);
        text += u'\n';
    }
    return text.toUtf8();
}

std::optional<PlanProgress> ParseProgress(const QByteArray& bytes) {
    // Section names are skipped and keys stand alone; a key given twice keeps its last value.
    std::map<QString, QString> values;
    for (const QString& raw : QString::fromUtf8(bytes).split(u'\n')) {
        const QString line = raw.trimmed();
        const qsizetype equals = line.indexOf(u'=');
        if (line.startsWith(u';') || line.startsWith(u'[') || equals <= 0)
            continue;
        values[line.left(equals).trimmed()] = line.mid(equals + 1).trimmed();
    }
    PlanProgress progress;
    bool taskOk = false;
    bool runsOk = false;
    bool ranOk = false;
    // A missing key reads as an empty string here, which then fails the checks below like a
    // damaged value.
    progress.plan = values[u"plan"_s].toLatin1();
    progress.dayStart = QDateTime::fromString(values[u"day_start"_s], Qt::ISODateWithMs);
    progress.task = values[u"task"_s].toInt(&taskOk) - 1;
    progress.counts.runs = values[u"runs"_s].toInt(&runsOk);
    progress.counts.ranMs = values[u"ran_ms"_s].toLongLong(&ranOk);
    if (progress.plan.isEmpty() || !progress.dayStart.isValid() || !taskOk || !runsOk || !ranOk ||
        progress.task < 0 || progress.counts.runs < 0 || progress.counts.ranMs < 0)
        return std::nullopt;
    progress.dayStart = progress.dayStart.toLocalTime();
    // States are read from state1 upwards until a number is missing. Whether there are as many as
    // the plan has tasks is checked in GoesOnFrom.
    for (int i = 1;; ++i) {
        const auto found = values.find(u"state%1"_s.arg(i));
        if (found == values.end())
            break;
        const QString key = found->second.section(u' ', 0, 0);
        const std::optional<TaskState> state = StateFromKey(key);
        if (!state)
            return std::nullopt;
        // "failed no pet" becomes the key "failed" and the reason "no pet". The next start is not
        // kept in the file, so it stays invalid.
        progress.states.append({*state, found->second.mid(key.size()).trimmed(), {}});
    }
    return progress;
}

bool SaveProgress(const QString& path, const PlanProgress& progress) {
    return ReplaceFileContent(path, ProgressBytes(progress));
}

std::optional<PlanProgress> LoadProgress(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ParseProgress(file.read(kProgressReadLimit));
}

bool GoesOnFrom(const PlanProgress& progress, const Plan& plan, const QDateTime& now) {
    // The empty check comes first because tasks.first() below needs a task. A position equal to
    // the number of tasks means the day was played to its end.
    if (plan.tasks.isEmpty() || progress.plan != PlanFingerprint(plan) ||
        progress.states.size() != plan.tasks.size() || progress.task >= plan.tasks.size())
        return false;
    // A day still to come (the next day of a daily plan waits) is gone on from too.
    return NextDayStart(progress.dayStart, plan.tasks.first(), progress.dayStart) > now;
}

} // namespace xy::plan
