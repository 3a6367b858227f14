#pragma once

// One task of the day's plan: which loop it runs with which choice, when it may start and when it
// ends. Its texts are those of the plan file:
//
//   kind = wild | temple | credit
//   until = battles:N | minutes:N | level:N | at:HH:MM | none
//   start = after | HH:MM

#include "models/fast_methods.h"

#include <QString>
#include <QTime>

#include <optional>

namespace xy::plan {

enum class TaskKind { Wild, Temple, Credit };

struct TaskEnd {
    enum class Kind { None, Battles, Minutes, Level, At };
    Kind kind = Kind::None;
    int count = 0; // battles, minutes or level
    QTime at = {}; // to the minute

    bool operator==(const TaskEnd&) const = default;
};

struct TaskStart {
    // Empty: when the task before it ends (the plan's first task: when the plan starts).
    std::optional<QTime> at = std::nullopt;

    bool operator==(const TaskStart&) const = default;
};

// What a task's loop has done so far, counted against its end.
struct TaskCounts {
    int runs = 0;
    qint64 ranMs = 0; // of the game's clock

    bool operator==(const TaskCounts&) const = default;
};

struct PlanTask {
    TaskKind kind = TaskKind::Wild;
    // wild: the map number to travel to first (empty: stay), the monster and the skill by list
    // position (1 is the first) or by name, as --monster and --skill take them.
    QString map = {};
    QString monster = {};
    QString skill = {};
    // temple: the method 0 to 3 of the fast levelling window, and the pet to level by name
    // (empty: whichever stands where the method wants it).
    int method = 0;
    QString pet = {};
    // credit: the project 0 to 2 of the credit window.
    int project = 0;
    TaskEnd until = {};
    TaskStart start = {};

    bool operator==(const PlanTask&) const = default;
};

inline constexpr int kTempleMethods = kFastMethodCount;
inline constexpr int kCreditProjects = 3;

QString KindKey(TaskKind kind); // "wild", "temple", "credit"
std::optional<TaskKind> KindFromKey(const QString& key);

QString EndKey(const TaskEnd& end); // "battles:20", "at:23:30", "none"
std::optional<TaskEnd> EndFromKey(const QString& key);

QString StartKey(const TaskStart& start); // "after", "08:00"
std::optional<TaskStart> StartFromKey(const QString& key);

// The item texts of the windows' lists, as the player knows them.
QString TempleMethodName(int method);   // "火焰喷发-英雄神殿" …
QString CreditProjectName(int project); // "刷智慧 [宠物道具店]" …
// A method or project by its number (0 …) or by a part of its name; -1 for none.
int TempleMethodFrom(const QString& text);
int CreditProjectFrom(const QString& text);

// What the plan window shows of a task, in the player's words.
QString KindText(TaskKind kind);           // 刷野, 急速刷级, 刷学分
QString ChoiceText(const PlanTask& task);  // "地图 20101 · 小火猴 · 技能 2"
QString EndText(const TaskEnd& end);       // "20 场战斗", "到 23:30", "不限"
QString StartText(const TaskStart& start); // "上一项结束后", "08:00 起"

} // namespace xy::plan
