#pragma once

// The answer to {"request":"bag"}: the six slots of the pet bag as the client last had it listed,
// slot 1 first.
//
//   ← {"ok":true,"pets":[{"slot":1,"name":"火花龙","level":23,"exp_to_next":1200,
//      "top_level":false}, … {"slot":6,"name":null,"level":null,"exp_to_next":null,
//      "top_level":false}]}
//
// "pets" is empty before the game has listed the bag; a slot beyond the bag's pets has every
// value null. "exp_to_next" is null for a pet at the top level ("top_level": true, the bag's
// 满级).

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace xy::control {

struct BagPet {
    int slot = 0; // 1 … 6
    QString name; // empty: no pet in the slot
    std::optional<int> level;
    std::optional<qint64> experienceToNext;
    bool topLevel = false;
};

QJsonObject BagAnswer(const QList<BagPet>& pets);
// The pets of an answer, in its order (missing values stay empty).
QList<BagPet> BagFromAnswer(const QJsonObject& answer);
// One pet as the answer and xingye-ctl bag --json give it.
QJsonObject BagPetJson(const BagPet& pet);

} // namespace xy::control
