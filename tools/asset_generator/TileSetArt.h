#pragma once
// The tile set "TileMap.png" and its numbered test copy. The set is 1024 x
// 1024 pixels: 32 x 32 cells, 32 a row, cell g at column g % 32, row g / 32.
// Only the cells the map fills use are drawn; every other cell is clear.
// Autotile blocks are five cells (inside, horizontal strip, vertical strip,
// lone blob, inner corners) built on one tiling texture, so that any mix of
// their quarters joins without seams.
#include "Canvas.h"

Canvas MakeTileSet();
// A copy of the tile set with a grid and every cell's number drawn over it.
Canvas MakeTestTileSet(const Canvas& tileSet);
