/*
 * Lays out rooms by random tries on a map's collision: each room's size is drawn, then positions,
 * until the room's rectangle and the ring of tiles around it are all colliding. That rectangle is
 * then carved to tile type 1, so rooms never touch. Each call to Place adds to whatever floor the
 * map already has.
 */
#include "map/RoomLayout.h"

#include "core/CRandom.h"
#include "map/Map.h"

namespace roomlayout {

bool IsFree(const Map& map, int x, int y, int w, int h) {
    const int width = static_cast<int>(map.GetWidth()), height = static_cast<int>(map.GetHeight());
    // The ring one tile outside the room is tested too, so two rooms keep at least one wall
    // between them. Tiles off the map are skipped, so a room may start at column or row 0.
    for (int tx = x - 1; tx <= x + w; ++tx)
        for (int ty = y - 1; ty <= y + h; ++ty)
            if (tx >= 0 && ty >= 0 && tx < width && ty < height && !map.DoesCollide(tx, ty)) return false;
    return true;
}

void Carve(Map& map, int x, int y, int w, int h) {
    for (int tx = x; tx < x + w; ++tx)
        for (int ty = y; ty < y + h; ++ty) map.SetTileToType(tx, ty, 1);
}

void Place(Map& map, int roomWidth, int roomHeight, int count) {
    const int width = static_cast<int>(map.GetWidth()), height = static_cast<int>(map.GetHeight());
    for (int room = 0; room < count; ++room) {
        // The draw modulo 3, minus 1, adds -1, 0 or +1: a roomWidth of 5 gives rooms 4 to 6 wide.
        const int w = roomWidth + CRandom::Rand() % 3 - 1;
        const int h = roomHeight + CRandom::Rand() % 3 - 1;
        // A map no larger than a room has no spot for it (and no modulus).
        if (width - w <= 0 || height - h <= 0) break;
        bool stop = false;
        for (int attempt = 1; attempt <= 100; ++attempt) {
            // x ranges over 0 to width - w - 1, so the room's last column is at most width - 2.
            const int x = CRandom::Rand() % (width - w);
            const int y = CRandom::Rand() % (height - h);
            if (IsFree(map, x, y, w, h)) {
                if (attempt < 100) Carve(map, x, y, w, h);
                else stop = true;
                break;
            }
            if (attempt == 100) stop = true;
        }
        if (stop) break;
    }
}

}  // namespace roomlayout
