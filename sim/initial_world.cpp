/*
 * Builds the starting world in two steps: a base world, parsed from the given file or taken from
 * the demo, then the overrides the options carry. An option that is not set leaves the base value
 * alone. The bag is settled before the warehouse, because filling the bag takes pets out of the
 * warehouse.
 */
#include "sim/initial_world.h"

#include <QFile>

#include <algorithm>

namespace xy::sim {

World InitialWorld(const SimulatorOptions& options, QString* error) {
    World world;
    if (options.worldFile.isEmpty()) {
        world = DemoWorld();
    } else {
        QFile file(options.worldFile);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the world file %1").arg(options.worldFile);
            return DemoWorld();
        }
        auto parsed = ParseWorld(file.readAll(), error);
        if (!parsed) {
            *error = QStringLiteral("%1: %2").arg(options.worldFile, *error);
            return DemoWorld();
        }
        world = *parsed;
    }
    if (options.nickname)
        world.nickname = *options.nickname;
    if (options.vip)
        world.vip = *options.vip;
    if (options.titleNumber)
        world.titleNumber = *options.titleNumber;
    if (options.startMap)
        world.map = static_cast<std::uint16_t>(*options.startMap);
    // The count is clamped to 0–6, so 9 asks for 6; the bag stays shorter when the warehouse runs
    // empty first.
    if (options.bagPets) {
        const auto count = static_cast<std::size_t>(std::clamp(*options.bagPets, 0, 6));
        while (world.bag.size() < count && !world.warehouse.empty()) {
            Pet pet = world.warehouse.front();
            world.warehouse.erase(world.warehouse.begin());
            // The bag list sends at most four skills per pet.
            if (pet.skills.size() > 4)
                pet.skills.resize(4);
            world.bag.push_back(pet);
        }
        // Surplus pets are dropped, not put back into the warehouse.
        world.bag.resize(std::min(world.bag.size(), count));
    }
    if (options.warehousePets) {
        ResizeWarehouse(world, *options.warehousePets);
    }
    return world;
}

} // namespace xy::sim
