#pragma once

// Finds and loads the plot's library, once, on first use; it stays loaded for the rest of the
// program (the plot's objects live in it).

#include "accounts/accounts_chart_api.h"

namespace xy::accounts {

struct AccountsChartFunctions {
    XyCreateAccountsChartFunction create = nullptr;
    XyShowAccountsChartFunction show = nullptr;
    bool Loaded() const { return create != nullptr && show != nullptr; }
};

// Looks beside the program and in the folder above it (the tests' programs live one below).
AccountsChartFunctions LoadAccountsChart();

} // namespace xy::accounts
