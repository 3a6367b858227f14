#pragma once

// The value axis of the plots (the statistics window's and the accounts window's): from 0 to the
// first round value at or above the highest, its ticks labelled as a player counts ("8,000",
// "12万"). Header only: each plot library builds it with its own Qt Charts.

#include "util/plot_ticks.h"

#include <QCategoryAxis>
#include <QString>

#include <algorithm>

namespace xy::ui {

inline QCategoryAxis* NewCountAxis(double highest, const QString& title) {
    // An empty plot still gets numbers worth reading.
    const RoundTicks ticks = RoundTicksFor(std::max(highest, 100.0));
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setStartValue(0);
    for (int i = 0; i <= ticks.steps; ++i)
        axis->append(CountText(i * ticks.step), i * ticks.step);
    axis->setRange(0, ticks.Top());
    axis->setTitleText(title);
    return axis;
}

} // namespace xy::ui
