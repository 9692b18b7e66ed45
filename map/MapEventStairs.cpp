/*
 * Sends the party one dungeon level down or up once the base tile's own Activate has run. Saves
 * add the direction after the tile data.
 */
#include "map/MapEventStairs.h"

#include "core/SaveArchive.h"
#include "game/GameController.h"

void MapEventStairs::Activate() {
    MapEventTile::Activate();
    if (m_down)
        GameController::getInstance()->GotoNextLevel();
    else
        GameController::getInstance()->GotoPreviousLevel();
}

void MapEventStairs::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(cereal::base_class<MapEventTile>(this), m_down);
}

void MapEventStairs::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    ar(cereal::base_class<MapEventTile>(this));
    SaveArchive::Bool(ar, m_down);
}
