#pragma once

// The plot of an account's experience in each of the last 24 hours, drawn by the fleet as SVG
// (no script, no outside font or picture): a bar an hour, round ticks on the value axis, the
// local hour under every third bar.

#include "fleet/page/exp_by_hour.h"

#include <QByteArray>
#include <QTimeZone>

namespace xy::fleet {

QByteArray ExpPlotSvg(const ExpByHour::Hours& hours, const QTimeZone& zone);

} // namespace xy::fleet
