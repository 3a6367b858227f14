#pragma once

// The statistics window's figures as JSON, for the control channel's {"request":"stats"} and
// xingye-ctl stats: the same summary the window reads, so that whoever shows it from the answer
// (stats/figure_rows.h) shows the window's numbers and words.
//
//   {"session":{"run_time_ms":7500000,"battles":41,"battles_per_hour":19.7,"experience":5400,
//    "exp_per_hour":2592.0,"unknown_exp_battles":0,"level_ups":1,"temple_runs":0,
//    "credit_cycles":0,"money":120,"credits":0,"power":0,"intellect":0,"charm":0,
//    "connection_losses":0},
//    "today":{…the same keys…},"first_pet_level":23,"next_level_s":1840}
//
// The per-hour figures are there for scripts; read back, they follow from the counts and the run
// time. "first_pet_level" and "next_level_s" (at this session's rate) are null when not known.

#include "stats/stats_summary.h"

#include <QJsonObject>

namespace xy::stats {

QJsonObject PeriodJson(const PeriodFigures& figures);
PeriodFigures PeriodFromJson(const QJsonObject& object);

// The table's figures; the plots' points are left out.
QJsonObject FiguresJson(const StatsSummary& summary);
StatsSummary FiguresFromJson(const QJsonObject& object);

} // namespace xy::stats
