#pragma once

// /metrics in Prometheus' text format (version 0.0.4): per account (label account = the folder's
// name) its session's battles and experience, its first pet's level, its phase as a set of 0/1
// series over the fleet's bounded list of phases, its session's reconnections and undelivered
// push messages, when its last battle ended and whether it is healthy; for the fleet how many
// accounts are in each phase, and its own process's memory and CPU time. A figure a client does
// not tell is left out rather than given as 0.

#include "fleet/account_view.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace xy::fleet {

QByteArray MetricsText(const std::vector<AccountView>& views);

// A label value as the text format writes it: backslash, double quote and line feed escaped.
QByteArray LabelValue(const QString& value);

} // namespace xy::fleet
