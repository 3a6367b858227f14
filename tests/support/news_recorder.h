#pragma once

// What a player away from the machine would be told: every piece of news, in order, from any
// thread.

#include "game/player_news.h"

#include <QStringList>

#include <functional>
#include <mutex>
#include <vector>

namespace xy::test {

class NewsRecorder : public PlayerNewsSink {
public:
    // alsoOnTell, when given, runs with each piece of news on the teller's thread, before it is
    // recorded (to note what else had happened by then).
    explicit NewsRecorder(std::function<void(const PlayerNews&)> alsoOnTell = {})
        : m_alsoOnTell(std::move(alsoOnTell)) {}

    void Tell(const PlayerNews& news) override {
        if (m_alsoOnTell)
            m_alsoOnTell(news);
        std::lock_guard lock(m_mutex);
        m_told.push_back(news);
    }
    std::vector<PlayerNews> Told() const {
        std::lock_guard lock(m_mutex);
        return m_told;
    }
    QStringList Events() const {
        QStringList events;
        for (const PlayerNews& news : Told())
            events.append(news.event);
        return events;
    }
    int Count(const QString& event) const { return static_cast<int>(Events().count(event)); }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_told.clear();
    }

private:
    std::function<void(const PlayerNews&)> m_alsoOnTell;
    mutable std::mutex m_mutex;
    std::vector<PlayerNews> m_told;
};

} // namespace xy::test
