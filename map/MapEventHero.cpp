/*
 * Recruits a new party member once. Activation creates a member of a random class on team 0, gives
 * it the leader's experience and its starting skills, and adds it to the party; it then finishes
 * the event and drops its sprite. Only the base record is saved, and AfterLoad asks a dungeon
 * scene to place the sprite again.
 */
#include "map/MapEventHero.h"

#include <memory>

#include "core/SaveArchive.h"
#include "game/GameController.h"
#include "party/CharacterClass.h"
#include "party/PartyMember.h"
#include "presentation/Node.h"
#include "scenes/SceneManagerDungeon.h"

void MapEventHero::Activate() {
    if (m_finished) return;
    MapEventTile::Activate();
    Party* party = GameController::getInstance()->getParty();
    std::shared_ptr<PartyMember> hero(CharacterClass::GetRandomCharacterClass()->GetNewPartyMember());
    hero->SetTeamId(0);
    // Catch-up experience: the leader's now, and once more when the party
    // takes the hero in; the starting skills follow the level reached first.
    const auto* active = party->GetActivePartyMembers();
    if (!active->empty() && active->front()) hero->AddExp(active->front()->GetExp());
    // Gives the skills for the level reached from the leader's experience, passed as that level
    // minus one.
    hero->GetStartingSkills(hero->GetLevel() - 1);
    party->AddPartyMember(hero);
    m_finished = true;
    DeleteSprite(m_sprite);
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
