#pragma once

// What a player away from the machine is told (the run's news sink), recorded for a test; any
// thread.

#include "game/player_news.h"

#include <QString>

#include <mutex>
#include <vector>

namespace xy::test {

class PlayerNewsRecorder : public PlayerNewsSink {
public:
    void Tell(const PlayerNews& news) override {
        std::lock_guard lock(m_mutex);
        m_told.push_back(news);
    }
    std::vector<PlayerNews> Told() const {
        std::lock_guard lock(m_mutex);
        return m_told;
    }
    // How many of the event were told.
    int Count(const QString& event) const {
        int count = 0;
        for (const PlayerNews& news : Told())
            count += news.event == event ? 1 : 0;
        return count;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<PlayerNews> m_told;
};

} // namespace xy::test
