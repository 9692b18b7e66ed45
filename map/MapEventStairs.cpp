#include "map/MapEventStairs.h"

#include "core/GameController.h"

void MapEventStairs::Activate() {
    MapEventTile::Activate();
    if (m_down)
        GameController::getInstance()->GotoNextLevel();
    else
        GameController::getInstance()->GotoPreviousLevel();
}
