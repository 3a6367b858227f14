#pragma once

// Each account's experience gained in each of the last 24 hours, from the session experience its
// client tells every second: a rise counts in the hour it is seen in; a fall is a new session,
// whose whole figure counts. Kept in memory (24 numbers an account), so it starts afresh with the
// fleet.

#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace xy::accounts {
class AccountsModel;
}

namespace xy::fleet {

class ExpByHour : public QObject {
    Q_OBJECT
public:
    static constexpr int kHours = 24;
    static constexpr qint64 kHourMs = 3'600'000;

    struct Hours {
        qint64 firstHourMs = 0;              // when the oldest hour began
        std::array<qint64, kHours> gained{}; // oldest first; the last is the hour now
    };

    // Follows the model's rows (null: only what Record is told).
    ExpByHour(const accounts::AccountsModel* model, std::function<qint64()> clock = {});

    void Record(const QString& folder, qint64 sessionExperience, qint64 nowMs);
    Hours Of(const QString& folder, qint64 nowMs) const;
    void Forget(const QString& folder) { m_accounts.remove(folder); }

private:
    struct Account {
        std::optional<qint64> last;
        qint64 newestHour = 0; // the hour (since the epoch) of gained.back()
        std::array<qint64, kHours> gained{};
    };
    static void MoveTo(Account& account, qint64 hour);

    QHash<QString, Account> m_accounts;
    std::function<qint64()> m_clock;
};

} // namespace xy::fleet
