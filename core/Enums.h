#pragma once
// Enumerations shared by the presentation, the maps and the scenes. The
// numbers are stored in save games: never reorder.
namespace Enums {
// The facing of a walking figure; an animated sprite shows that row of its sheet.
enum Direction { Up = 0, Right = 1, Down = 2, Left = 3 };
enum GenerationType { CellularAutomata = 0, ConnectedRooms = 1 };
enum EnemyTypes { Boss = 0, ChestGuard = 1, Wanderer = 2 };
}  // namespace Enums
