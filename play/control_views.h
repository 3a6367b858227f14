#pragma once

// What the control channel tells of the windows a player at a terminal cannot see: the pet bag
// (as the pet bag window lists it) and the statistics window's figures, answered from the
// records and the summary the windows show. Plain Qt Core, built with or without the windows.

#include "game/records.h"
#include "stats/stats_summary.h"

#include <QJsonObject>

#include <optional>

namespace xy::play {

// {"ok":true,"pets":[…]} (control/bag_answer.h): six slots once the bag has been listed, none
// before.
QJsonObject BagAnswerOf(const PetBag& bag);

// {"ok":true,"session":…,"today":…} (stats/figures_json.h), or "no statistics yet" before the
// login has opened them.
QJsonObject StatsAnswerOf(const std::optional<stats::StatsSummary>& figures);

} // namespace xy::play
