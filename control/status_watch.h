#pragma once

// What a watcher of the control channel is sent: the status answer whenever something in it
// changed since the last line it was sent, and otherwise once every beat, so that the watcher
// knows the client still answers. The figures that move by themselves as time passes (the rates
// and the time to the next level) are not a change on their own: they go out with the next
// change or the next beat, or a client at rest would send a line every second.
//
//   StatusWatch watch(kWatchBeatMs);
//   if (const auto line = watch.Next(status, nowMs)) Send(*line);

#include <QJsonObject>

#include <optional>

namespace xy::control {

// How often a client looks for a change to send: the status is made as for one question a
// second (it reads the statistics), however many watch.
inline constexpr int kWatchCheckMs = 1000;
inline constexpr int kWatchBeatMs = 5'000; // a line at least this often while nothing changes

class StatusWatch {
public:
    explicit StatusWatch(int beatMs = kWatchBeatMs) : m_beatMs(beatMs) {}

    // The answer to send now, if any; nowMs is any steady clock's milliseconds.
    std::optional<QJsonObject> Next(const QJsonObject& status, qint64 nowMs);

private:
    int m_beatMs;
    std::optional<QJsonObject> m_sent; // the last line sent, without its drifting figures
    qint64 m_sentAt = 0;
};

} // namespace xy::control
