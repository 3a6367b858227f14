/*
 * Measures how far the gaps between battle messages differ from the scripted pauses and prints the
 * results as tables. Frame compares each battle message with the one before it on the same
 * connection and files the difference under the account; BattleEnded adds battle counts, and Table
 * turns it all into text. The maps are shared between threads, so every public method holds the
 * mutex for its whole access.
 */
#include "sim/pause_figures.h"

#include "sim/pause_rule.h"

#include <algorithm>

namespace xy::sim {

namespace {

QByteArray Ms(double value) {
    return QByteArray::number(value, 'f', 3);
}

// median, 99th percentile, worst and least of sorted values ("-" each when there are none): the
// least is how short the shortest pause was, when it is below zero.
QByteArray Spread(const std::vector<float>& sorted) {
    // Four dashes keep the column count; an empty list would also make n - 1 wrap around below.
    if (sorted.empty()) {
        return "- - - -";
    }
    const std::size_t n = sorted.size();
    // With 200 values this is index 198, the second largest; with 100 or fewer it is the last
    // index, so p99 equals the worst.
    const std::size_t p99 = std::min(n - 1, n * 99 / 100);
    return Ms(sorted[n / 2]) + ' ' + Ms(sorted[p99]) + ' ' + Ms(sorted.back()) + ' ' +
           Ms(sorted.front());
}

} // namespace

void PauseFigures::Frame(int connection, std::uint32_t account, std::uint32_t command,
                         Clock::time_point at) {
    if (!IsBattleMessage(command)) {
        return;
    }
    std::lock_guard lock(m_mutex);
    AccountFigures& figures = m_accounts[account];
    figures.lastMessage = at;
    // A connection's first battle message has no predecessor, so it gives no figure and only
    // starts the measuring.
    const auto last = m_last.find(connection);
    if (last != m_last.end()) {
        // The pause depends on the earlier message: 130 ms after a 0x000B0006 gives 130 - 100 =
        // 30, while 1250 ms after a 0x000B0001 gives 1250 - 1255 = -5.
        const double gapMs =
            std::chrono::duration<double, std::milli>(at - last->second.at).count();
        figures.lateMs.push_back(static_cast<float>(gapMs - ScriptedPauseMs(last->second.command)));
    }
    m_last[connection] = {command, at};
}

// Drops only the starting point of the next gap; the account's collected figures stay.
void PauseFigures::ConnectionClosed(int connection) {
    std::lock_guard lock(m_mutex);
    m_last.erase(connection);
}

void PauseFigures::BattleEnded(std::uint32_t account, Clock::time_point at) {
    std::lock_guard lock(m_mutex);
    AccountFigures& figures = m_accounts[account];
    ++figures.battles;
    figures.lastBattle = at;
}

int PauseFigures::AccountsPlaying(Clock::time_point since) const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(
        std::count_if(m_accounts.begin(), m_accounts.end(), [since](const auto& entry) {
            // An account known only through BattleEnded has no lastMessage and is not counted.
            return entry.second.lastMessage && *entry.second.lastMessage >= since;
        }));
}

void PauseFigures::Clear() {
    std::lock_guard lock(m_mutex);
    m_last.clear();
    m_accounts.clear();
}

QByteArray PauseFigures::Table(const std::vector<std::uint32_t>& accounts,
                               Clock::time_point now) const {
    std::lock_guard lock(m_mutex);
    std::map<std::uint32_t, const AccountFigures*> shown;
    // Stands in for requested accounts without figures; the second loop replaces the pointer where
    // real figures exist, and the map removes duplicates and sorts by account.
    static const AccountFigures none;
    for (std::uint32_t account : accounts) {
        shown[account] = &none;
    }
    for (const auto& [account, figures] : m_accounts) {
        shown[account] = &figures;
    }
    QByteArray text = "account lateness_ms\n";
    for (const auto& [account, figures] : shown) {
        const QByteArray name = QByteArray::number(account);
        for (float late : figures->lateMs) {
            text += name + ' ' + Ms(late) + '\n';
        }
    }
    text += "account battles pauses median_ms p99_ms worst_ms least_ms last_battle_age_s\n";
    std::vector<float> all;
    int battles = 0;
    for (const auto& [account, figures] : shown) {
        // Sorts a copy, since lateMs must stay in order of arrival for the lateness lines.
        std::vector<float> sorted = figures->lateMs;
        std::sort(sorted.begin(), sorted.end());
        all.insert(all.end(), sorted.begin(), sorted.end());
        battles += figures->battles;
        const QByteArray age =
            figures->lastBattle
                ? QByteArray::number(
                      std::chrono::duration<double>(now - *figures->lastBattle).count(), 'f', 1)
                : QByteArray("-");
        text += QByteArray::number(account) + ' ' + QByteArray::number(figures->battles) + ' ' +
                QByteArray::number(static_cast<qsizetype>(sorted.size())) + ' ' + Spread(sorted) +
                ' ' + age + '\n';
    }
    // Joined sorted runs are not sorted as a whole, and Spread needs sorted input.
    std::sort(all.begin(), all.end());
    text += "all " + QByteArray::number(battles) + ' ' +
            QByteArray::number(static_cast<qsizetype>(all.size())) + ' ' + Spread(all) + " -\n";
    return text;
}

} // namespace xy::sim
