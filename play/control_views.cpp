/*
 * Turns the pet bag's records and the statistics summary into the JSON answers of the control
 * channel, changing neither.
 */
#include "control_views.h"

#include "control/bag_answer.h"
#include "control/control_protocol.h"
#include "stats/figures_json.h"
#include "util/gbk.h"

#include <charconv>

using namespace Qt::StringLiterals;

namespace xy::play {

namespace {

constexpr int kSlots = 6;

// Takes a text only if all of it is a number that fits the type: "12" gives 12, while "12x", an
// empty text or an overflowing one gives no value.
template <typename Number> std::optional<Number> NumberOf(const Text& text) {
    Number value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

QJsonObject BagAnswerOf(const PetBag& bag) {
    QList<control::BagPet> pets;
    // Slots count from 1. A bag that is still empty ends the loop before its first pass, which
    // leaves the list without pets.
    for (int slot = 1; slot <= kSlots && !bag.Empty(); ++slot) {
        const PetRecord record = bag.Slot(slot);
        control::BagPet pet;
        pet.slot = slot;
        pet.name = QStringFromGbk(record.name);
        pet.level = NumberOf<int>(record.level);
        // At the top level this field holds a word instead of a number, so experienceToNext below
        // stays without a value.
        pet.topLevel = record.experienceToGo == GBK("满级");
        pet.experienceToNext = NumberOf<qint64>(record.experienceToGo);
        pets.append(pet);
    }
    return control::BagAnswer(pets);
}

QJsonObject StatsAnswerOf(const std::optional<stats::StatsSummary>& figures) {
    if (!figures)
        return control::ErrorAnswer(u"no statistics yet"_s);
    QJsonObject answer = stats::FiguresJson(*figures);
    answer.insert(u"ok"_s, true);
    return answer;
}

} // namespace xy::play
