/*
 * Turns the pet bag into its JSON answer and back. BagAnswer has BagPetJson write each pet and
 * adds the array to OkAnswer's object, while BagFromAnswer reads the same keys on the asking side,
 * so a renamed key must change in both.
 */
#include "bag_answer.h"

#include "control/control_protocol.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace xy::control {

namespace {

// An absent value becomes null, not 0, so that an unknown figure and a true 0 stay apart.
template <typename Number> QJsonValue OrNull(const std::optional<Number>& value) {
    return value ? QJsonValue(static_cast<qint64>(*value)) : QJsonValue();
}

} // namespace

QJsonObject BagPetJson(const BagPet& pet) {
    return {{u"slot"_s, pet.slot},
            {u"name"_s, pet.name.isEmpty() ? QJsonValue() : QJsonValue(pet.name)},
            {u"level"_s, OrNull(pet.level)},
            {u"exp_to_next"_s, OrNull(pet.experienceToNext)},
            {u"top_level"_s, pet.topLevel}};
}

QJsonObject BagAnswer(const QList<BagPet>& pets) {
    QJsonArray array;
    for (const BagPet& pet : pets)
        array.append(BagPetJson(pet));
    QJsonObject answer = OkAnswer();
    answer.insert(u"pets"_s, array);
    return answer;
}

QList<BagPet> BagFromAnswer(const QJsonObject& answer) {
    QList<BagPet> pets;
    for (const QJsonValue& value : answer.value("pets"_L1).toArray()) {
        const QJsonObject object = value.toObject();
        BagPet pet;
        pet.slot = object.value("slot"_L1).toInt();
        pet.name = object.value("name"_L1).toString();
        // Null or a missing member would come out of toInt() as 0; the type test leaves the level
        // empty instead.
        if (object.value("level"_L1).isDouble())
            pet.level = object.value("level"_L1).toInt();
        if (object.value("exp_to_next"_L1).isDouble())
            pet.experienceToNext = object.value("exp_to_next"_L1).toInteger();
        pet.topLevel = object.value("top_level"_L1).toBool();
        pets.append(pet);
    }
    return pets;
}

} // namespace xy::control
