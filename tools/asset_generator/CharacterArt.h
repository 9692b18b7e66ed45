#pragma once
// The figures: the walking hero sheet (32 x 36 frames, 3 per row, rows up,
// right, down, left), the map sheets of enemies and the boss (32 x 32, 3
// frames, front view in row 0) and the fifteen battle sprites, all 40 x 40
// with a clear border. Heroes look right (they stand on the left in battle),
// monsters look left.
#include "Canvas.h"

#include <string>
#include <vector>

constexpr int BattleSpriteSize = 40;

Canvas MakeHeroSheet();
Canvas MakeEnemySheet();
Canvas MakeBossSheet();

struct NamedPicture {
    std::string file;
    Canvas picture;
};
// Every battle sprite with its file name ("bat.png" ... "rogue.png").
std::vector<NamedPicture> MakeBattleSprites();
