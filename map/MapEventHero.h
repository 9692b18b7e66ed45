#pragma once
// A hero met on a dungeon level who joins the party when faced with the
// accept key. The sprite belongs to the level's tree; the event takes it out
// and deletes it when the hero joins, and gets a new one after loading.
#include "map/MapEventTile.h"

class Node;

class MapEventHero : public MapEventTile {
public:
    MapEventHero() = default;
    MapEventHero(int x, int y) : MapEventTile(true, x, y, false) {}
    ~MapEventHero() override = default;

    // Saved as [MapEventTile] alone.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);
    void Activate() override;
    void AfterLoad(SceneManager* scene) override;
    void SetNode(Node* sprite) { m_sprite = sprite; }
    Node* GetNode() const { return m_sprite; }

private:
    Node* m_sprite = nullptr;
};
