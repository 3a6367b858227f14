/*
 * Turns the text of a world file into a World value and supplies the pet arithmetic used on it
 * afterwards. ParseWorld works line by line, hands pet lines to ParsePet, and leaves warehouse
 * resizing to the end, when the listed pets are known. DemoWorld sends the embedded text through
 * the same parser. The experience functions share one table, built from a second embedded text on
 * first use, in which 0 means that no further level can be gained. Pet identifiers come from the
 * counter inside World, so parsing and resizing draw on one sequence.
 */
#include "sim/world.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstddef>

// Both embedded texts are read with their explicit sizes, so the code relies on no terminating
// zero.
extern const unsigned char xy_sim_world[];
extern const std::size_t xy_sim_world_size;
extern const unsigned char xy_sim_exptable[];
extern const std::size_t xy_sim_exptable_size;

namespace xy::sim {

namespace {

// Species that fill an open map that the world file does not name.
constexpr std::uint16_t kCommonSpecies[] = {1, 2, 238, 239, 240, 242, 659, 988, 989, 999, 1000};

// Parses in 64 bits and checks the range before narrowing, so 4294967296 is refused instead of
// wrapping to 0. Empty text and trailing letters fail too. Callers apply their own tighter limits.
std::optional<std::uint32_t> Number(const QString& text, int base = 10) {
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, base);
    if (!ok || value > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// "species level experience gender statA statB code:pp …"
std::optional<Pet> ParsePet(const QString& value, QString* error) {
    // A run of spaces or tabs counts as one separator, so columns in the world file may be aligned
    // freely.
    const QStringList parts =
        value.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (parts.size() < 6) {
        *error = QStringLiteral("a pet needs species, level, experience, gender and two stats");
        return std::nullopt;
    }
    std::uint32_t numbers[6] = {};
    for (int i = 0; i < 6; ++i) {
        const auto n = Number(parts[i]);
        if (!n) {
            *error = QStringLiteral("not a number: %1").arg(parts[i]);
            return std::nullopt;
        }
        numbers[i] = *n;
    }
    // The ranges are checked before the casts below, which would otherwise cut a value silently:
    // species 65537 would become 1. Experience keeps its full 32 bits and needs no check here.
    if (numbers[0] == 0 || numbers[0] > 0xFFFF || numbers[1] < 1 || numbers[1] > 100 ||
        numbers[4] > 0xFFFF || numbers[5] > 0xFFFF) {
        *error = QStringLiteral("a pet value is out of range: %1").arg(value);
        return std::nullopt;
    }
    Pet pet;
    pet.species = static_cast<std::uint16_t>(numbers[0]);
    pet.level = static_cast<std::uint8_t>(numbers[1]);
    pet.experience = numbers[2];
    // Gender is not an error case: 1 stays 1 and any other number becomes 2.
    pet.gender = static_cast<std::uint8_t>(numbers[3] == 1 ? 1 : 2);
    pet.statA = static_cast<std::uint16_t>(numbers[4]);
    pet.statB = static_cast<std::uint16_t>(numbers[5]);
    // Fields from the seventh on are skills, with the code in hexadecimal and the points in
    // decimal: "012E:25" gives code 0x012E and pp 25. A pet with no skills is accepted.
    for (int i = 6; i < parts.size(); ++i) {
        const QStringList skill = parts[i].split(QLatin1Char(':'));
        // Out-of-range stand-ins for a missing part keep the check below in one place.
        const std::uint32_t code =
            skill.size() == 2 ? Number(skill[0], 16).value_or(0x10000) : 0x10000;
        const std::uint32_t pp = skill.size() == 2 ? Number(skill[1]).value_or(0x100) : 0x100;
        if (code > 0xFFFF || pp > 0xFF) {
            *error = QStringLiteral("a skill is written code:pp, e.g. 012E:25: %1").arg(parts[i]);
            return std::nullopt;
        }
        pet.skills.push_back({static_cast<std::uint16_t>(code), static_cast<std::uint8_t>(pp)});
    }
    // Six is the limit for a stored pet. The tighter limit of four for the bag is checked in
    // ParseWorld, which knows where the pet goes.
    if (pet.skills.size() > 6) {
        *error = QStringLiteral("a pet has at most six skills");
        return std::nullopt;
    }
    // The identifiers are still 0 here; the caller assigns them from the world's counter.
    return pet;
}

// Experience needed per level, indexed by the level itself, so slot 0 stays unused. Levels that
// the text does not list keep 0, which GainExperience takes as a reason to stop.
struct ExperienceTable {
    std::uint32_t perLevel[101] = {};
    ExperienceTable() {
        // Lines "-LEVEL,EXPERIENCE=".
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(xy_sim_exptable),
                                               static_cast<qsizetype>(xy_sim_exptable_size));
        static const QRegularExpression line(QStringLiteral("-(\\d+),(\\d+)="));
        auto it = line.globalMatch(text);
        while (it.hasNext()) {
            const auto match = it.next();
            const int level = match.captured(1).toInt();
            // Keeps the index inside the array whatever the text says. A number too large for int
            // converts to 0 and is skipped here as well.
            if (level >= 1 && level <= 99) {
                perLevel[level] = match.captured(2).toUInt();
            }
        }
    }
};

} // namespace

// Works out an unlisted map afresh on each call and stores nothing, so the same number gives the
// same monsters every time. Number 10 picks index 10 % 11 = 10 and index (3 + 4) % 11 = 7, which
// are species 1000 and 988.
MapInfo World::Map(std::uint16_t number) const {
    if (auto it = maps.find(number); it != maps.end()) {
        return it->second;
    }
    MapInfo info;
    info.number = number;
    const std::size_t n = std::size(kCommonSpecies);
    info.monsters = {kCommonSpecies[number % n], kCommonSpecies[(number / 3 + 4) % n]};
    // The two picks can coincide: for an unlisted map 72 both indexes are 6, so species 659 would
    // appear twice. One copy is dropped and the map has a single species.
    if (info.monsters[0] == info.monsters[1]) {
        info.monsters.pop_back();
    }
    return info;
}

std::uint32_t LevelExperience(int level) {
    // A local static is built once, on the first call, and later calls only index it.
    static const ExperienceTable table;
    return level >= 1 && level <= 99 ? table.perLevel[level] : 0;
}

// Adding share - 1 before dividing rounds up, so that many battles are enough to fill the level: a
// need of 100 over 3 battles gives 102 / 3 = 34, and three battles bring 102. A battle count below
// 1 is treated as 1, which also prevents a division by zero.
std::uint32_t BattleExperience(int level, int battlesPerLevel) {
    const std::uint32_t need = LevelExperience(level);
    const auto share = static_cast<std::uint32_t>(std::max(1, battlesPerLevel));
    return (need + share - 1) / share;
}

// Carries the surplus from level to level, so one large amount can raise several levels. If level
// 5 needs 100 and level 6 needs 150, a level 5 pet holding 90 that gains 70 reaches level 6 with
// 60 left.
void GainExperience(Pet& pet, std::uint32_t amount) {
    if (pet.level >= 100) {
        return;
    }
    pet.experience += amount;
    while (pet.level < 100) {
        const std::uint32_t need = LevelExperience(pet.level);
        // A need of 0 means the table has no entry for this level. Without this test the loop
        // would subtract nothing and run the pet straight up to level 100.
        if (need == 0 || pet.experience < need) {
            break;
        }
        pet.experience -= need;
        ++pet.level;
    }
    // Experience is counted within a level, and level 100 leads nowhere, so the remainder is
    // discarded.
    if (pet.level >= 100) {
        pet.level = 100;
        pet.experience = 0;
    }
}

// Existing pets keep their place, values and identifiers; a smaller count cuts off the tail and a
// negative one counts as 0. Added pets are copies of seed pets taken in turn.
void ResizeWarehouse(World& world, int count) {
    count = std::max(0, count);
    // The seed falls back from warehouse to bag to one built-in pet. It must not stay empty,
    // because the loop below takes an index modulo its size.
    std::vector<Pet> seed = world.warehouse;
    if (seed.empty()) {
        seed = world.bag;
    }
    if (seed.empty()) {
        Pet pet;
        pet.species = 1;
        pet.level = 5;
        pet.skills = {{0x0002, 30}};
        seed.push_back(pet);
    }
    std::vector<Pet> result;
    result.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (i < static_cast<int>(world.warehouse.size())) {
            result.push_back(world.warehouse[static_cast<std::size_t>(i)]);
            continue;
        }
        Pet pet = seed[static_cast<std::size_t>(i) % seed.size()];
        // Spreads the levels of the copies while staying within 1 to 99. With a single level 5
        // seed, i = 1 gives 1 + 12 % 99 = 13 and i = 14 gives 1 + 103 % 99 = 5.
        pet.level = static_cast<std::uint8_t>(1 + (pet.level + 7 * i) % 99);
        pet.experience = 0;
        pet.gender = static_cast<std::uint8_t>(1 + i % 2);
        // The copy still carries its seed's identifiers, so both are replaced. The second one uses
        // the same base plus position as ParseWorld, which continues the numbering of the listed
        // pets.
        pet.id1 = world.nextPetId++;
        pet.id2 = 0x5A000000u + static_cast<std::uint32_t>(i);
        result.push_back(pet);
    }
    world.warehouse = std::move(result);
}

// Stops at the first bad line and returns no world at all, so a caller never gets a half-filled
// one. The error text is written only on failure. Repeated single-value keys overwrite, while bag,
// warehouse and candidates lines add up.
std::optional<World> ParseWorld(const QByteArray& utf8Text, QString* error) {
    QString ignored;
    QString& why = error ? *error : ignored;
    World world;
    // Set before the loop so that a refusal line can replace it.
    world.refusalNotice = QStringLiteral("该场景暂时无法进入！");
    // -1 means that no warehouse_count line was seen, which differs from 0, a request for an empty
    // warehouse.
    int warehouseCount = -1;
    int lineNumber = 0;
    const QStringList lines = QString::fromUtf8(utf8Text).split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the file.
        ++lineNumber;
        // A # starts a comment anywhere in the line, so a nickname or notice cannot contain one.
        if (const qsizetype hash = line.indexOf(QLatin1Char('#')); hash >= 0) {
            line.truncate(hash);
        }
        line = line.trimmed();
        if (line.isEmpty()) {
            continue;
        }
        // Only the first = separates key and value; later ones belong to the value.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            why = QStringLiteral("line %1: expected key = value").arg(lineNumber);
            return std::nullopt;
        }
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        const QStringList words =
            value.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // Returns nullopt itself, so a branch can set the message and leave the parser in one
        // statement.
        auto fail = [&](const QString& what) {
            why = QStringLiteral("line %1: %2").arg(lineNumber).arg(what);
            return std::nullopt;
        };
        auto number = [&](const QString& text, std::uint32_t max) -> std::optional<std::uint32_t> {
            const auto n = Number(text);
            return n && *n <= max ? n : std::nullopt;
        };
        if (key == QLatin1String("nickname")) {
            world.nickname = value;
        } else if (key == QLatin1String("vip")) {
            world.vip = value == QLatin1String("1");
        } else if (key == QLatin1String("title")) {
            const auto n = number(value, 0xFFFF);
            if (!n)
                return fail(QStringLiteral("title is a number up to 65535"));
            world.titleNumber = static_cast<int>(*n);
        } else if (key == QLatin1String("start_map")) {
            const auto n = number(value, 0xFFFF);
            if (!n)
                return fail(QStringLiteral("start_map is a map number up to 65535"));
            world.map = static_cast<std::uint16_t>(*n);
        } else if (key == QLatin1String("money") || key == QLatin1String("credits")) {
            const auto n = number(value, 0x0FFFFFFF);
            if (!n)
                return fail(QStringLiteral("%1 is a number").arg(key));
            (key == QLatin1String("money") ? world.money : world.credits) = *n;
        } else if (key == QLatin1String("avatar")) {
            if (words.size() != 9)
                return fail(QStringLiteral("avatar needs nine picture ids"));
            for (int k = 0; k < 9; ++k) {
                const auto n = number(words[k], 0x0FFFFFFF);
                if (!n)
                    return fail(QStringLiteral("not a picture id: %1").arg(words[k]));
                world.avatarLayers[static_cast<std::size_t>(k)] = *n;
            }
        } else if (key == QLatin1String("refusal")) {
            world.refusalNotice = value;
        } else if (key.startsWith(QLatin1String("scene "))) {
            // The map number is part of the key, as in "scene 72 = 1 240". An empty value lists a
            // map without monsters, which is not the same as leaving the map out, since World::Map
            // invents monsters only for unlisted maps.
            const auto map = number(key.mid(6).trimmed(), 0xFFFF);
            if (!map)
                return fail(QStringLiteral("scene needs a map number"));
            MapInfo info;
            info.number = static_cast<std::uint16_t>(*map);
            if (value == QLatin1String("refused")) {
                info.refused = true;
            } else {
                for (const QString& word : words) {
                    const auto species = number(word, 0xFFFF);
                    if (!species)
                        return fail(QStringLiteral("not a species number: %1").arg(word));
                    info.monsters.push_back(static_cast<std::uint16_t>(*species));
                }
            }
            // A second line for the same map replaces the first one entirely.
            world.maps[info.number] = info;
        } else if (key == QLatin1String("bag") || key == QLatin1String("warehouse")) {
            QString what;
            auto pet = ParsePet(value, &what);
            if (!pet)
                return fail(what);
            if (key == QLatin1String("bag")) {
                if (world.bag.size() >= 6)
                    return fail(QStringLiteral("the bag holds six pets"));
                if (pet->skills.size() > 4)
                    return fail(QStringLiteral("a bag pet has at most four skills"));
                // Bag and warehouse pets draw the first identifier from one counter, so it differs
                // across both lists. The second one is a base for the list plus the position in
                // it, hence computed before push_back.
                pet->id1 = world.nextPetId++;
                pet->id2 = 0x5B000000u + static_cast<std::uint32_t>(world.bag.size());
                world.bag.push_back(*pet);
            } else {
                pet->id1 = world.nextPetId++;
                pet->id2 = 0x5A000000u + static_cast<std::uint32_t>(world.warehouse.size());
                world.warehouse.push_back(*pet);
            }
        } else if (key == QLatin1String("warehouse_count")) {
            const auto n = number(value, 4000);
            if (!n)
                return fail(QStringLiteral("warehouse_count is a number up to 4000"));
            warehouseCount = static_cast<int>(*n);
        } else if (key == QLatin1String("candidates")) {
            for (const QString& word : words) {
                const auto code = Number(word, 16);
                if (!code || *code > 0xFFFF)
                    return fail(QStringLiteral("not a skill code: %1").arg(word));
                world.skillCandidates.push_back(static_cast<std::uint16_t>(*code));
            }
        } else {
            return fail(QStringLiteral("unknown key %1").arg(key));
        }
    }
    // Has to wait until all lines are read, because resizing uses the bag and warehouse as seeds
    // and the count may stand above them in the file.
    if (warehouseCount >= 0) {
        ResizeWarehouse(world, warehouseCount);
    }
    return world;
}

World DemoWorld() {
    QString error;
    auto world = ParseWorld(QByteArray(reinterpret_cast<const char*>(xy_sim_world),
                                       static_cast<qsizetype>(xy_sim_world_size)),
                            &error);
    // A mistake in the embedded text stops a debug build with the parser's message. Where
    // assertions are compiled out, the caller gets a default World instead.
    Q_ASSERT_X(world.has_value(), "DemoWorld", qPrintable(error));
    return world ? *world : World{};
}

} // namespace xy::sim
