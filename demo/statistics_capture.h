#pragma once

// The demo's picture of the statistics window after the scaled battles, with its plots.

#include <QString>

#include <functional>

class QWidget;

namespace xy::bind {
class StatisticsBinding;
}

namespace xy::app {

// Opens the window and saves "statistics-window" once it counts the battles, then calls done.
void CaptureStatistics(bind::StatisticsBinding* statistics,
                       std::function<void(QWidget*, const QString&)> save,
                       std::function<void()> done);

} // namespace xy::app
