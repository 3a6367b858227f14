#pragma once

// The simulated game world: the account's player, its pets and the maps, as the simulator keeps
// them in memory. Seeded from a small readable text file (sim/data/world.txt is the demo world).

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace xy::sim {

struct PetSkill {
    std::uint16_t code = 0; // skill code, e.g. 0x012E
    std::uint8_t pp = 0;
};

struct Pet {
    std::uint16_t species = 0;    // species number, e.g. 240
    std::uint8_t level = 1;       // 1 … 100
    std::uint32_t experience = 0; // experience gained within the level
    std::uint8_t gender = 1;      // 1 male, 2 female
    std::uint16_t statA = 0;      // first value of the stat pair (bag entry offset 56)
    std::uint16_t statB = 0;      // second value of the stat pair (bag entry offset 44)
    std::vector<PetSkill> skills; // at most 4 in the bag, up to 6 for a stored pet
    std::uint32_t id1 = 0;        // first identifier (warehouse)
    std::uint32_t id2 = 0;        // second identifier (warehouse)
};

struct MapInfo {
    std::uint16_t number = 0;
    std::vector<std::uint16_t> monsters; // species numbers of the wild monsters
    bool refused = false;                // entering is refused with a notice
};

struct World {
    QString nickname;
    bool vip = false;
    int titleNumber = 0;
    std::uint16_t map = 72;
    std::uint32_t money = 0;
    std::uint32_t credits = 0;
    std::uint32_t power = 0;
    std::uint32_t intellect = 0;
    std::uint32_t charm = 0;
    std::array<std::uint32_t, 9> avatarLayers{}; // picture ids of avatar layers 1 … 9
    std::vector<Pet> bag;                        // up to 6
    std::vector<Pet> warehouse;
    std::map<std::uint16_t, MapInfo> maps;      // maps named in the world file
    QString refusalNotice;                      // text of the notice for a refused map
    std::vector<std::uint16_t> skillCandidates; // skill codes offered for replacement
    std::uint32_t nextPetId = 0x00100000;       // identifiers handed to stored pets

    // The map's entry: the listed one, or an open map whose monsters derive from its number.
    MapInfo Map(std::uint16_t number) const;
};

// Parses a world file (UTF-8, see sim/data/world.txt). Unknown keys are errors.
std::optional<World> ParseWorld(const QByteArray& utf8Text, QString* error = nullptr);
// The built-in demo world.
World DemoWorld();

// The experience a pet needs within a level (the same table the client uses); 0 for level 100 and
// outside 1 … 99.
std::uint32_t LevelExperience(int level);

// 1/battlesPerLevel of what the level needs, rounded up; 0 at level 100.
std::uint32_t BattleExperience(int level, int battlesPerLevel);

// Adds experience to a pet and raises its level while it has enough; stops at level 100.
void GainExperience(Pet& pet, std::uint32_t amount);

// A warehouse of exactly count pets, made from the world's stored pets, repeated with other
// identifiers and levels as needed.
void ResizeWarehouse(World& world, int count);

} // namespace xy::sim
