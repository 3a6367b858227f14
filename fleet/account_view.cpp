/*
 * Joins what a client last reported with what the supervisor knows about its process, and turns
 * the result into JSON. ViewAccount collects both sides for one model row and derives health and a
 * single phase word from them; AccountJson then only formats that view. The phase is always one of
 * the words of FleetPhases, whichever side it came from. Values not known become JSON null, so
 * that a reader can tell them from zero.
 */
#include "account_view.h"

#include "accounts/account_texts.h"
#include "accounts/accounts_model.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace xy::fleet {

namespace {

QJsonValue Count(const std::optional<qint64>& value) {
    return value ? QJsonValue(*value) : QJsonValue();
}

} // namespace

// A closed list: each word FleetPhase returns must stand here, so a new one has to be added in
// both places.
const QStringList& FleetPhases() {
    static const QStringList phases = {
        u"signing-in"_s,      u"sign-in-needed"_s, u"logged-in"_s,       u"waiting-for-game"_s,
        u"connection-lost"_s, u"reconnecting"_s,   u"ending"_s,          u"queued"_s,
        u"starting"_s,        u"not-answering"_s,  u"waiting-restart"_s, u"failed"_s,
        u"ended"_s,           u"stopped"_s,        u"not-running"_s,     u"other"_s};
    return phases;
}

// The order of the tests is the order of trust: a client that answers speaks for itself, then the
// supervisor's verdict counts, then the launch state. A client that answers is therefore shown
// with its own phase even if its supervision stage is Failed.
QString FleetPhase(const accounts::AccountRow& row, const Supervision& supervision) {
    using Reach = accounts::AccountRow::Reach;
    using Stage = accounts::LaunchState::Stage;
    if (row.reach == Reach::Answered) {
        // A phase a newer client tells is counted, under a name that cannot grow without bound.
        return FleetPhases().contains(row.status.phase) ? row.status.phase : u"other"_s;
    }
    switch (supervision.stage) {
    case Supervision::Stage::Waiting:
        return u"waiting-restart"_s;
    case Supervision::Stage::Failed:
        return u"failed"_s;
    case Supervision::Stage::Stayed:
        return u"ended"_s;
    case Supervision::Stage::Stopped:
        // A stopped account whose process is still running is not called stopped yet; it falls
        // through and shows as not-answering or starting until the process ends.
        if (row.launch.stage != Stage::Running)
            return u"stopped"_s;
        break;
    case Supervision::Stage::Supervised:
        break;
    }
    // Tested before the reach, so an account waiting for its launch shows as queued even when it
    // is also marked as not answering.
    if (row.launch.stage == Stage::Queued)
        return u"queued"_s;
    if (row.reach == Reach::NotAnswering)
        return u"not-answering"_s;
    // Running, yet neither answering nor marked as not answering: the client has not been heard
    // from so far.
    if (row.launch.stage == Stage::Running)
        return u"starting"_s;
    return u"not-running"_s;
}

// row is an index into the supervisor's model and must be below its rowCount. The row and the
// supervision are filled in first because health and phase are worked out from them.
AccountView ViewAccount(const FleetSupervisor& supervisor, int row, const QDateTime& now) {
    AccountView view;
    view.row = supervisor.Model()->Row(row);
    view.name = QFileInfo(view.row.folder).fileName();
    view.supervision = supervisor.State(view.row.folder);
    const bool answered = view.row.reach == accounts::AccountRow::Reach::Answered;
    // Health is judged from a status only while the client answers; otherwise null is passed, so
    // an old status left in the row does not count.
    view.health = control::JudgeHealth(answered ? &view.row.status : nullptr, now);
    view.phase = FleetPhase(view.row, view.supervision);
    return view;
}

std::vector<AccountView> ViewAccounts(const FleetSupervisor& supervisor, const QDateTime& now) {
    std::vector<AccountView> views;
    // One now serves all rows, so every account is judged at the same moment.
    for (int i = 0; i < supervisor.Model()->rowCount(); ++i)
        views.push_back(ViewAccount(supervisor, i, now));
    return views;
}

QJsonObject AccountJson(const AccountView& view) {
    const control::Status& status = view.row.status;
    // Plain fields such as battles hold a default before any status has arrived, so known decides
    // between value and null. Optional fields carry that answer themselves.
    const bool known = view.row.statusKnown;
    QJsonObject account{
        {u"name"_s, view.name},
        {u"account"_s, status.account.isEmpty() ? QJsonValue() : QJsonValue(status.account)},
        {u"nickname"_s, status.nickname.isEmpty() ? QJsonValue() : QJsonValue(status.nickname)},
        {u"phase"_s, view.phase},
        {u"state_text"_s, accounts::StateText(view.row)},
        {u"loop"_s, known ? QJsonValue(status.loop) : QJsonValue()},
        {u"plan"_s, known ? status.plan : QJsonValue()},
        {u"level"_s, known && status.level ? QJsonValue(*status.level) : QJsonValue()},
        {u"battles"_s, known ? QJsonValue(status.battles) : QJsonValue()},
        {u"experience"_s, Count(status.experience)},
        {u"battles_today"_s, Count(status.battlesToday)},
        {u"exp_today"_s, Count(status.expToday)},
        {u"battles_per_hour"_s,
         view.row.battlesPerHour ? QJsonValue(*view.row.battlesPerHour) : QJsonValue()},
        {u"exp_per_hour"_s, known ? QJsonValue(status.expPerHour) : QJsonValue()},
        {u"next_level_s"_s, status.nextLevelSec ? QJsonValue(*status.nextLevelSec) : QJsonValue()},
        {u"last_log"_s, status.lastLog},
        {u"health"_s, control::HealthName(view.health.health)},
        {u"health_why"_s, view.health.why},
        {u"supervision"_s, StageName(view.supervision.stage)},
        {u"exit_code"_s, view.supervision.exitCode},
    };
    // The key last_lines is present only for these two stages and absent, not null, for the
    // others.
    if (view.supervision.stage == Supervision::Stage::Failed ||
        view.supervision.stage == Supervision::Stage::Stayed)
        account.insert(u"last_lines"_s, QJsonArray::fromStringList(view.supervision.lastLines));
    return account;
}

QJsonArray AccountsJson(const std::vector<AccountView>& views) {
    QJsonArray array;
    for (const AccountView& view : views)
        array.append(AccountJson(view));
    return array;
}

} // namespace xy::fleet
