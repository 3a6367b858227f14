#pragma once

// One account as the fleet's server shows it, to the page (JSON) and to Prometheus: what its
// client last told over the channel, what the fleet does about it, its health by the one rule,
// and its phase in one word that also covers an account without an answering client.

#include "accounts/account_row.h"
#include "control/health_rule.h"
#include "fleet/fleet_supervisor.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace xy::fleet {

struct AccountView {
    QString name; // the folder's name, the account's key in the page, the API and the metrics
    accounts::AccountRow row;
    Supervision supervision;
    control::HealthVerdict health;
    QString phase; // the client's phase, or queued, starting, not-answering, waiting-restart,
                   // failed, ended, stopped, not-running
};

// Every phase FleetPhase gives, so that a metric can name each of them.
const QStringList& FleetPhases();
QString FleetPhase(const accounts::AccountRow& row, const Supervision& supervision);

// The model's row-th account.
AccountView ViewAccount(const FleetSupervisor& supervisor, int row, const QDateTime& now);
std::vector<AccountView> ViewAccounts(const FleetSupervisor& supervisor, const QDateTime& now);

QJsonObject AccountJson(const AccountView& view);
QJsonArray AccountsJson(const std::vector<AccountView>& views);

} // namespace xy::fleet
