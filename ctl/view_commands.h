#pragma once

// What a player at a terminal needs of two windows, asked of the running client:
//
//   xingye-ctl bag [--json] DIR             the pet bag's six slots: name, level, experience to
//                                           the next level
//   xingye-ctl stats [--today] [--json] DIR the statistics window's figures, this session's or
//                                           today's, in the window's own words
//
// Exit codes as the other requests': 0 answered, 1 no running client (or not a folder), 2 a usage
// error, 3 refused or no answer in time.

#include "control/bag_answer.h"
#include "ctl/ctl_command.h"
#include "stats/stats_summary.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace xy::ctl {

struct ViewCommand {
    control::RequestKind kind = control::RequestKind::Bag; // Bag or Stats
    QString folder;
    bool today = false; // stats: today's column instead of this session's
    bool json = false;
    bool help = false;
    QString error; // not empty: a usage error
};

// arguments[0] is the program; the command word ("bag" or "stats") may come anywhere.
ViewCommand ParseViewCommand(const QStringList& arguments);
QString ViewUsage(control::RequestKind kind);
QString ViewUsageErrorText(control::RequestKind kind, const QString& problem);

// 位置 名字 等级 升级还需经验, one slot a row; a line that says so before the bag is listed.
QString BagTable(const QList<control::BagPet>& pets);
// 项目 and 本次 (or 今天): the statistics window's rows.
QString StatsTable(const stats::StatsSummary& summary, bool today);
// {"folder", "period": "session" | "today", the period's figures, "first_pet_level",
// "next_level_s"}.
QJsonObject StatsJson(const QString& folder, const stats::StatsSummary& summary, bool today);

int RunView(const ViewCommand& command, Output& output, const AskFunction& ask);
// The command from the command line: parses, asks, prints and returns the exit code.
int ViewMain(const QStringList& arguments);

} // namespace xy::ctl
