#pragma once

// How late the clients' scripted pauses ended, per account, from the time stamps of the battle
// messages each zone connection received. Keeps only what the figures need (the last battle
// message of each connection and one number per pause), so that it stays small over long runs
// with many clients. Thread-safe.

#include "sim/sim_types.h"

#include <QByteArray>

#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace xy::sim {

class PauseFigures {
public:
    // A frame received on a logged-in connection of the account.
    void Frame(int connection, std::uint32_t account, std::uint32_t command, Clock::time_point at);
    void ConnectionClosed(int connection);
    void BattleEnded(std::uint32_t account, Clock::time_point at);
    void Clear();
    // How many accounts sent a battle message at or after since: those playing now.
    int AccountsPlaying(Clock::time_point since) const;

    // The figures as plain text for awk: the header "account lateness_ms" and one line per pause,
    // then the header "account battles pauses median_ms p99_ms worst_ms least_ms last_battle_age_s"
    // with one line per account (least_ms: the lateness of the shortest pause, below zero when a
    // pause was cut short) (every account in accounts, and any other that had a pause) and a last
    // line "all" over every pause. "-" stands for a figure that does not exist.
    QByteArray Table(const std::vector<std::uint32_t>& accounts, Clock::time_point now) const;

private:
    struct Last {
        std::uint32_t command = 0;
        Clock::time_point at;
    };
    struct AccountFigures {
        std::vector<float> lateMs; // in order of arrival
        int battles = 0;
        std::optional<Clock::time_point> lastBattle;
        std::optional<Clock::time_point> lastMessage; // the last battle message
    };

    mutable std::mutex m_mutex;
    std::map<int, Last> m_last; // by connection
    std::map<std::uint32_t, AccountFigures> m_accounts;
};

} // namespace xy::sim
