#pragma once

// The entry points of the accounts window's plot, a library of its own
// (libxingye-accounts-chart) that the window loads when the plot is first shown, so that Qt Charts
// stays out of the process while it is not.

#include "accounts/exp_series.h"

#include <vector>

class QWidget;

extern "C" {
// A widget with the plot of experience per hour, owned by parent.
using XyCreateAccountsChartFunction = QWidget* (*)(QWidget* parent);
// Shows one line per account in a widget that XyCreateAccountsChart made, up to nowMs.
using XyShowAccountsChartFunction = void (*)(QWidget* chart,
                                             const std::vector<xy::accounts::ExpSeries>* series,
                                             qint64 nowMs);
}

namespace xy::accounts {
inline constexpr char kCreateAccountsChartSymbol[] = "XyCreateAccountsChart";
inline constexpr char kShowAccountsChartSymbol[] = "XyShowAccountsChart";
inline constexpr char kAccountsChartLibrary[] = "xingye-accounts-chart";
} // namespace xy::accounts
