/*
 * Translates a task's fields between three forms: the values in memory, the keys of the plan file
 * and the words shown to the player. The Key functions and their FromKey partners must change
 * together, since what one writes the other has to read. Readers answer bad text with an empty
 * optional or -1 and leave it to the caller to report it. The Text functions are for display only,
 * and nothing here reads them back.
 */
#include "plan_task.h"

#include "models/fast_methods.h"
#include "util/time_of_day.h"

#include <QStringList>

#include <functional>

using namespace Qt::StringLiterals;

namespace xy::plan {

namespace {

// As the credit window lists them, slots 0 to 2.
const QString kProjectNames[kCreditProjects] = {u"刷智慧 [宠物道具店]"_s, u"刷魅力 [皇家舞会]"_s,
                                                u"刷体能 [夹娃娃机]"_s};

// Accepts whole numbers from 1 up. Zero, negative numbers, other text and values too large for an
// int are all refused.
std::optional<int> Count(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n <= 0)
        return std::nullopt;
    return n;
}

// A number 0 … count-1, or the first name that contains the text.
int IndexFrom(const QString& text, int count, const std::function<QString(int)>& name) {
    const QString wanted = text.trimmed();
    // Every name contains the empty string, so without this check an empty text would choose the
    // first entry.
    if (wanted.isEmpty())
        return -1;
    bool isNumber = false;
    const int number = wanted.toInt(&isNumber);
    // Text that is a number is only ever taken as a position: with 3 entries, "3" gives -1 even if
    // a name contains a 3.
    if (isNumber)
        return number >= 0 && number < count ? number : -1;
    // An exact name goes before a partial one, so an entry whose full name is also part of an
    // earlier entry's name can still be chosen.
    for (int i = 0; i < count; ++i)
        if (name(i) == wanted)
            return i;
    for (int i = 0; i < count; ++i)
        if (name(i).contains(wanted))
            return i;
    return -1;
}

} // namespace

QString KindKey(TaskKind kind) {
    switch (kind) {
    case TaskKind::Wild:
        return u"wild"_s;
    case TaskKind::Temple:
        return u"temple"_s;
    case TaskKind::Credit:
        return u"credit"_s;
    }
    return {};
}

std::optional<TaskKind> KindFromKey(const QString& key) {
    // Compares with what KindKey writes, ignoring case and outer spaces. A new kind has to be
    // added to this list as well as to the switches, or it could be written but not read.
    for (TaskKind kind : {TaskKind::Wild, TaskKind::Temple, TaskKind::Credit})
        if (key.trimmed().compare(KindKey(kind), Qt::CaseInsensitive) == 0)
            return kind;
    return std::nullopt;
}

// The count is written as it stands, but EndFromKey refuses anything below 1, so an end with a
// count of 0 does not survive being written and read.
QString EndKey(const TaskEnd& end) {
    switch (end.kind) {
    case TaskEnd::Kind::None:
        return u"none"_s;
    case TaskEnd::Kind::Battles:
        return u"battles:"_s + QString::number(end.count);
    case TaskEnd::Kind::Minutes:
        return u"minutes:"_s + QString::number(end.count);
    case TaskEnd::Kind::Level:
        return u"level:"_s + QString::number(end.count);
    case TaskEnd::Kind::At:
        return u"at:"_s + TimeOfDayText(end.at);
    }
    return {};
}

std::optional<TaskEnd> EndFromKey(const QString& key) {
    const QString text = key.trimmed().toLower();
    // An empty value means no end, the same as "none".
    if (text.isEmpty() || text == u"none"_s)
        return TaskEnd{};
    // Only the first colon separates name and value: "at:23:00" splits into "at" and "23:00",
    // which keeps the time whole.
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const QString name = text.left(colon);
    const QString value = text.mid(colon + 1);
    // The time is handled before Count, which would refuse "23:00" as a number.
    if (name == u"at"_s) {
        const std::optional<QTime> at = ParseTimeOfDay(value);
        if (!at)
            return std::nullopt;
        return TaskEnd{TaskEnd::Kind::At, 0, *at};
    }
    // Spaces after the colon are allowed, since Count trims, but not before it: "battles :20"
    // leaves the name "battles " with its space, which matches nothing below.
    const std::optional<int> count = Count(value);
    if (!count)
        return std::nullopt;
    if (name == u"battles"_s)
        return TaskEnd{TaskEnd::Kind::Battles, *count, {}};
    if (name == u"minutes"_s)
        return TaskEnd{TaskEnd::Kind::Minutes, *count, {}};
    if (name == u"level"_s)
        return TaskEnd{TaskEnd::Kind::Level, *count, {}};
    return std::nullopt;
}

QString StartKey(const TaskStart& start) {
    return start.at ? TimeOfDayText(start.at) : u"after"_s;
}

// Empty text and "after" both give a start without a time; text that is neither this nor a time of
// day gives nothing, so a mistyped time is not taken for "after".
std::optional<TaskStart> StartFromKey(const QString& key) {
    const QString text = key.trimmed().toLower();
    if (text.isEmpty() || text == u"after"_s)
        return TaskStart{};
    if (const std::optional<QTime> at = ParseTimeOfDay(text))
        return TaskStart{at};
    return std::nullopt;
}

// A number for which FastMethodAt finds no method gives an empty name, not an error.
QString TempleMethodName(int method) {
    const FastMethod* found = FastMethodAt(method);
    return found != nullptr ? QString::fromUtf8(found->itemText) : QString();
}

QString CreditProjectName(int project) {
    return project >= 0 && project < kCreditProjects ? kProjectNames[project] : QString();
}

int TempleMethodFrom(const QString& text) {
    // The name function is passed along so that methods and projects share one search, each with
    // its own count and names.
    return IndexFrom(text, kTempleMethods, TempleMethodName);
}

int CreditProjectFrom(const QString& text) {
    return IndexFrom(text, kCreditProjects, CreditProjectName);
}

QString KindText(TaskKind kind) {
    switch (kind) {
    case TaskKind::Wild:
        return u"刷野"_s;
    case TaskKind::Temple:
        return u"急速刷级"_s;
    case TaskKind::Credit:
        return u"刷学分"_s;
    }
    return {};
}

// Empty wild fields are shown as the default they stand for: with map, monster and skill all empty
// the text is "当前地图 · 第一只野怪 · 第一个技能". An empty pet is left out instead, so no separator trails the
// method's name.
QString ChoiceText(const PlanTask& task) {
    QStringList parts;
    switch (task.kind) {
    case TaskKind::Wild:
        parts << (task.map.isEmpty() ? u"当前地图"_s : u"地图 "_s + task.map);
        parts << (task.monster.isEmpty() ? u"第一只野怪"_s : task.monster);
        parts << (task.skill.isEmpty() ? u"第一个技能"_s : u"技能 "_s + task.skill);
        break;
    case TaskKind::Temple:
        parts << TempleMethodName(task.method);
        if (!task.pet.isEmpty())
            parts << task.pet;
        break;
    case TaskKind::Credit:
        parts << CreditProjectName(task.project);
        break;
    }
    return parts.join(u" · "_s);
}

QString EndText(const TaskEnd& end) {
    switch (end.kind) {
    case TaskEnd::Kind::None:
        return u"不限"_s;
    case TaskEnd::Kind::Battles:
        return QString::number(end.count) + u" 次"_s;
    case TaskEnd::Kind::Minutes:
        return QString::number(end.count) + u" 分钟"_s;
    case TaskEnd::Kind::Level:
        // The level shown is that of the first pet.
        return u"第一只宠物 "_s + QString::number(end.count) + u" 级"_s;
    case TaskEnd::Kind::At:
        return u"到 "_s + TimeOfDayText(end.at);
    }
    return {};
}

QString StartText(const TaskStart& start) {
    return start.at ? TimeOfDayText(start.at) + u" 起"_s : u"上一项结束后"_s;
}

} // namespace xy::plan
