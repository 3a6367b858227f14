/*
 * Converts the statistics summary to JSON and back. One table of keys and member pointers drives
 * both directions, so the writer and the reader cannot disagree on a count's name. The hourly
 * rates are written but not read, and the two figures that may be unknown travel as null.
 */
#include "figures_json.h"

#include <QJsonValue>

#include <cstdint>

using namespace Qt::StringLiterals;

namespace xy::stats {

namespace {

// Each count of a period and its key.
struct CountKey {
    // An entry sets exactly one of the two pointers: count for a member of PeriodFigures itself,
    // award for a member of its awards. With neither set, CountOf would go through a null member
    // pointer.
    const char* key;
    std::int64_t PeriodFigures::*count = nullptr;
    std::int64_t AwardSums::*award = nullptr;
};

// A new count needs one entry here to be both written and read. The award entries pass nullptr
// first to skip the count pointer.
constexpr CountKey kCounts[] = {
    {"run_time_ms", &PeriodFigures::runTimeMs},
    {"battles", &PeriodFigures::battles},
    {"experience", &PeriodFigures::experience},
    {"unknown_exp_battles", &PeriodFigures::unknownExperience},
    {"level_ups", &PeriodFigures::levelUps},
    {"temple_runs", &PeriodFigures::templeRuns},
    {"credit_cycles", &PeriodFigures::creditCycles},
    {"money", nullptr, &AwardSums::money},
    {"credits", nullptr, &AwardSums::credits},
    {"power", nullptr, &AwardSums::power},
    {"intellect", nullptr, &AwardSums::intellect},
    {"charm", nullptr, &AwardSums::charm},
    {"connection_losses", &PeriodFigures::connectionLosses},
};

// Returns a reference, so that PeriodFromJson can assign through the same lookup that PeriodJson
// reads with.
std::int64_t& CountOf(PeriodFigures& figures, const CountKey& key) {
    return key.count != nullptr ? figures.*key.count : figures.awards.*key.award;
}

std::int64_t CountOf(const PeriodFigures& figures, const CountKey& key) {
    return key.count != nullptr ? figures.*key.count : figures.awards.*key.award;
}

// Whole seconds as the window counts them: a part second is dropped.
std::int64_t WholeSeconds(double hours) {
    // Goes through whole milliseconds first. A stored 1840 is read back as 1840.5 / 3600 hours,
    // which gives about 1,840,500 ms and so 1840 again; without the half second, a tiny rounding
    // error could give 1839.
    return static_cast<std::int64_t>(hours * 3'600'000.0) / 1000;
}

} // namespace

QJsonObject PeriodJson(const PeriodFigures& figures) {
    QJsonObject object;
    // The keys are plain ASCII, so the Latin-1 view reads them without a conversion.
    for (const CountKey& key : kCounts)
        object.insert(QLatin1StringView(key.key), static_cast<qint64>(CountOf(figures, key)));
    object.insert(u"battles_per_hour"_s, figures.BattlesPerHour());
    object.insert(u"exp_per_hour"_s, figures.ExperiencePerHour());
    return object;
}

PeriodFigures PeriodFromJson(const QJsonObject& object) {
    PeriodFigures figures;
    // A missing key or a value that is not a number gives 0, so an incomplete object still yields
    // a usable period.
    for (const CountKey& key : kCounts)
        CountOf(figures, key) = object.value(QLatin1StringView(key.key)).toInteger();
    return figures;
}

QJsonObject FiguresJson(const StatsSummary& summary) {
    QJsonObject object{{u"session"_s, PeriodJson(summary.session)},
                       {u"today"_s, PeriodJson(summary.today)}};
    // A default QJsonValue is null, so the key is present even when the level is unknown, and a
    // reader can tell unknown from 0.
    object.insert(u"first_pet_level"_s,
                  summary.firstPetLevel ? QJsonValue(*summary.firstPetLevel) : QJsonValue());
    object.insert(u"next_level_s"_s,
                  summary.hoursToNextLevel
                      ? QJsonValue(static_cast<qint64>(WholeSeconds(*summary.hoursToNextLevel)))
                      : QJsonValue());
    return object;
}

StatsSummary FiguresFromJson(const QJsonObject& object) {
    StatsSummary summary;
    summary.session = PeriodFromJson(object.value("session"_L1).toObject());
    summary.today = PeriodFromJson(object.value("today"_L1).toObject());
    // isDouble is false for null and for a missing key alike; the level then stays empty instead
    // of becoming 0.
    if (object.value("first_pet_level"_L1).isDouble())
        summary.firstPetLevel = object.value("first_pet_level"_L1).toInt();
    // Half a second more, so that the window's truncation to whole seconds gives the same ones.
    if (object.value("next_level_s"_L1).isDouble())
        summary.hoursToNextLevel =
            (static_cast<double>(object.value("next_level_s"_L1).toInteger()) + 0.5) / 3600.0;
    // The days of the summary stay empty, as the JSON does not carry them.
    return summary;
}

} // namespace xy::stats
