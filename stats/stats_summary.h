#pragma once

// What the statistics window shows: the figures of this session and of today, the first pet's
// way to its next level, and the two plots' points.

#include <cstdint>
#include <optional>
#include <vector>

namespace xy::stats {

struct AwardSums {
    std::int64_t money = 0;
    std::int64_t credits = 0;
    std::int64_t power = 0;
    std::int64_t intellect = 0;
    std::int64_t charm = 0;
};

struct PeriodFigures {
    std::int64_t runTimeMs = 0;
    std::int64_t battles = 0;
    std::int64_t experience = 0;        // of the battles whose experience is known
    std::int64_t unknownExperience = 0; // battles without a bag list after them
    std::int64_t levelUps = 0;
    std::int64_t templeRuns = 0;
    std::int64_t creditCycles = 0;
    AwardSums awards;
    std::int64_t connectionLosses = 0;

    double Hours() const { return static_cast<double>(runTimeMs) / 3'600'000.0; }
    double BattlesPerHour() const { return runTimeMs > 0 ? battles / Hours() : 0.0; }
    double ExperiencePerHour() const { return runTimeMs > 0 ? experience / Hours() : 0.0; }
};

struct RatePoint {
    double hours = 0;             // since the session started, at the middle of the interval
    double experiencePerHour = 0; // over the interval
};

struct DayPoint {
    std::int64_t dayStartMs = 0; // local midnight
    std::int64_t experience = 0;
};

struct StatsSummary {
    PeriodFigures session;
    PeriodFigures today;
    std::optional<int> firstPetLevel;
    std::optional<std::int64_t> firstPetToGo;
    std::optional<double> hoursToNextLevel; // at this session's rate
    std::vector<RatePoint> sessionRate;
    std::vector<DayPoint> days; // the last 14 days, oldest first
};

// The moments a summary is read for.
struct SummaryRange {
    std::int64_t sessionStartMs = 0;
    std::int64_t nowMs = 0;
    std::int64_t todayStartMs = 0; // local midnight of nowMs
};

// The range of a session that started at sessionStartMs, now, in the machine's time zone.
SummaryRange RangeAt(std::int64_t sessionStartMs, std::int64_t nowMs);

} // namespace xy::stats
