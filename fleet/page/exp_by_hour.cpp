/*
 * Turns the running experience figure of each account into gains per hour over a sliding window of
 * 24 hours. Record, called for the model's rows or directly, moves the account's window to the
 * hour of the reading and adds the rise since the last one; Of moves a copy, so asking changes
 * nothing.
 */
#include "exp_by_hour.h"

#include "accounts/accounts_model.h"

#include <QDateTime>

#include <algorithm>

namespace xy::fleet {

ExpByHour::ExpByHour(const accounts::AccountsModel* model, std::function<qint64()> clock)
    : m_clock(clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); }) {
    if (!model)
        return;
    connect(model, &accounts::AccountsModel::rowChanged, this, [this, model](int row) {
        const accounts::AccountRow& state = model->Row(row);
        if (state.reach == accounts::AccountRow::Reach::Answered && state.status.experience)
            Record(state.folder, *state.status.experience, m_clock());
    });
}

void ExpByHour::MoveTo(Account& account, qint64 hour) {
    const qint64 shift = hour - account.newestHour;
    if (shift <= 0)
        return;
    // A gap of a whole window leaves nothing to keep, and the rotation below needs a shift within
    // the array. From hour 100 to 103 the three oldest slots go and the last three become 0.
    if (shift >= kHours) {
        account.gained.fill(0);
    } else {
        std::rotate(account.gained.begin(), account.gained.begin() + shift, account.gained.end());
        std::fill(account.gained.end() - shift, account.gained.end(), 0);
    }
    account.newestHour = hour;
}

void ExpByHour::Record(const QString& folder, qint64 sessionExperience, qint64 nowMs) {
    Account& account = m_accounts[folder];
    const qint64 hour = nowMs / kHourMs;
    if (account.newestHour == 0)
        account.newestHour = hour;
    MoveTo(account, hour);
    // The first reading only sets the base. Readings of 500, 800 and 50 add nothing, 300 and 50.
    if (account.last) {
        const qint64 gain = sessionExperience >= *account.last ? sessionExperience - *account.last
                                                               : sessionExperience;
        account.gained.back() += gain;
    }
    account.last = sessionExperience;
}

ExpByHour::Hours ExpByHour::Of(const QString& folder, qint64 nowMs) const {
    const qint64 hour = nowMs / kHourMs;
    Hours hours;
    hours.firstHourMs = (hour - kHours + 1) * kHourMs;
    const auto found = m_accounts.constFind(folder);
    if (found == m_accounts.constEnd())
        return hours;
    Account account = *found;
    MoveTo(account, hour);
    // A time before the newest recorded hour gives zeros.
    if (account.newestHour == hour)
        hours.gained = account.gained;
    return hours;
}

} // namespace xy::fleet
