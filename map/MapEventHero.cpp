#include "map/MapEventHero.h"

#include "core/GameController.h"
#include "party/PartyMember.h"
#include "presentation/Node.h"
#include "scenes/SceneManagerDungeon.h"

void MapEventHero::Activate() {
    if (m_finished) return;
    MapEventTile::Activate();
    // Making the hero needs the class catalogue (CharacterClass::GetRandomCharacterClass).
    m_finished = true;
    if (m_sprite) {
        if (Node* parent = m_sprite->GetParent()) parent->removeChild(m_sprite);
        delete m_sprite;
        m_sprite = nullptr;
    }
}

void MapEventHero::AfterLoad(SceneManager* scene) {
    if (auto* level = dynamic_cast<SceneManagerDungeon*>(scene)) level->PlaceHeroSprite(this);
}

void MapEventHero::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(cereal::base_class<MapEventTile>(this));
}

void MapEventHero::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    ar(cereal::base_class<MapEventTile>(this));
}
