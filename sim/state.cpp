#include "sim/state.h"

#include "sim/messages.h"

#include <QRandomGenerator>

#include <algorithm>

#include <utility>

namespace xy::sim::detail {

QByteArray RandomToken(int length) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray token;
    token.reserve(length);
    for (int i = 0; i < length; ++i) {
        token.append(
            alphabet[QRandomGenerator::system()->bounded(static_cast<int>(sizeof(alphabet) - 1))]);
    }
    return token;
}

State::State(const SimulatorOptions& options, World world)
    : m_options(options), m_account(SessionPrefixOf(options.account)), m_world(std::move(world)),
      m_loginNotice(options.loginNotice) {}

World State::WorldCopy() const {
    std::lock_guard lock(m_mutex);
    return m_world;
}

void State::SetWorld(const World& world) {
    std::lock_guard lock(m_mutex);
    m_world = world;
}

QByteArray State::SignIn() {
    std::lock_guard lock(m_mutex);
    m_lastSession = RandomToken(32);
    m_sessions.insert(m_lastSession);
    return m_lastSession;
}

bool State::IsSession(const QByteArray& cookieValue) const {
    std::lock_guard lock(m_mutex);
    return !cookieValue.isEmpty() && m_sessions.contains(cookieValue);
}

QByteArray State::LastSession() const {
    std::lock_guard lock(m_mutex);
    return m_lastSession;
}

QByteArray State::IssueKey() {
    std::lock_guard lock(m_mutex);
    // 64 bytes: with the two bytes of the zone login field the login packet's payload is exactly
    // the 66 bytes its fixed length field says.
    m_lastKey = RandomToken(64);
    return m_lastKey;
}

QByteArray State::LastKey() const {
    std::lock_guard lock(m_mutex);
    return m_lastKey;
}

bool State::OveruseOrCount(Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    if (m_options.overuseBattles <= 0) {
        return false;
    }
    const auto window = std::chrono::seconds(std::max(0, m_options.overuseWindowSeconds));
    while (!m_battles.empty() && now - m_battles.front() > window) {
        m_battles.pop_front();
    }
    if (static_cast<int>(m_battles.size()) >= m_options.overuseBattles) {
        return true;
    }
    m_battles.push_back(now);
    return false;
}

void State::OpenCredit(int connection, int gameId) {
    std::lock_guard lock(m_mutex);
    m_credits[connection] = {gameId, false};
}

void State::CloseCredit(int connection) {
    std::lock_guard lock(m_mutex);
    m_credits.erase(connection);
}

void State::DropConnection(int connection) {
    CloseCredit(connection);
}

bool State::ClaimCredit(int gameId) {
    std::lock_guard lock(m_mutex);
    for (auto& [connection, credit] : m_credits) {
        if (credit.gameId == gameId && !credit.claimed) {
            credit.claimed = true;
            return true;
        }
    }
    return false;
}

void State::FailNextAward() {
    std::lock_guard lock(m_mutex);
    m_failNextAward = true;
}

bool State::TakeAwardFailure() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_failNextAward, false);
}

void State::RefuseNextLogins(int count) {
    std::lock_guard lock(m_mutex);
    m_refuseLogins = std::max(0, count);
}

bool State::TakeLoginRefusal() {
    std::lock_guard lock(m_mutex);
    if (m_refuseLogins <= 0)
        return false;
    --m_refuseLogins;
    return true;
}

void State::ExpireSessions() {
    std::lock_guard lock(m_mutex);
    m_sessions.clear();
}

void State::SetLoginNotice(LoginNotice notice) {
    std::lock_guard lock(m_mutex);
    m_loginNotice = notice;
}

LoginNotice State::CurrentLoginNotice() const {
    std::lock_guard lock(m_mutex);
    return m_loginNotice;
}

} // namespace xy::sim::detail
