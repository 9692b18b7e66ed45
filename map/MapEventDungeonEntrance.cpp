/*
 * Starts a dungeon from the village: activation builds a new dungeon configuration, starts its
 * music, hands it to the game controller and goes to its next level.
 */
#include "map/MapEventDungeonEntrance.h"

#include <cstdint>
#include <ctime>

#include "core/SaveArchive.h"
#include "game/GameController.h"
#include "map/DungeonConfiguration.h"

void MapEventDungeonEntrance::Activate() {
    MapEventTile::Activate();
    GameController* controller = GameController::getInstance();
    const int last = controller->GetLastDungeonBeated();
    const auto now = static_cast<std::uint32_t>(std::time(nullptr));
    // Before any dungeon is beaten this gives two levels and number 1; after dungeon 2 it gives
    // three levels and number 3. The current time is the second argument.
    auto* configuration = last != 0 ? new DungeonConfiguration(3, now, last + 1) : new DungeonConfiguration(2, now, 1);
    configuration->PlayMusic();
    controller->SetDungeonConfiguration(configuration);
    controller->GotoNextLevel();
}

void MapEventDungeonEntrance::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(cereal::base_class<MapEventTile>(this));
}

void MapEventDungeonEntrance::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    ar(cereal::base_class<MapEventTile>(this));
}
