/*
 * Builds save games the way play would, through the game controller, and turns scenes into
 * comparable values. A test calls MakeParty, PushVillage, StartDungeon with Down or Up, and
 * OpenMenu in the order the journey needs. It then compares Stack() before and after a load, or
 * reads the raw file with SaveBytes. SetUp leaves the main menu alone on the stack with no save
 * file. TearDown clears the static enemy maker and the dungeon configuration so the next test
 * starts from nothing.
 */
#pragma once
// Save games built as the game builds them (heroes of real classes, a
// village, levels of a dungeon, the game menu on top) for the tests of the
// save file, and what a walkable scene shows, to compare stacks before and
// after a load. The fixture owns the stack it builds and its save folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "battle/EnemyFactory.h"
#include "game/GameController.h"
#include "core/MusicController.h"
#include "map/DungeonConfiguration.h"
#include "map/MapEventChest.h"
#include "map/MapEventEnemy.h"
#include "map/MapEventShop.h"
#include "map/MapEventStairs.h"
#include "map/MapEventTile.h"
#include "map/MapFillVillage.h"
#include "party/CharacterClass.h"
#include "party/ItemFactory.h"
#include "party/PartyMember.h"
#include "scenes/SceneManagerDungeon.h"
#include "scenes/SceneManagerGameMenu.h"
#include "scenes/SceneManagerMainMenu.h"
#include "scenes/SceneManagerVillage.h"
#include "tests/ControllerReset.h"
#include "tests/MapTestLevel.h"
#include "tests/ScreenFixture.h"
#include "tests/TestSupport.h"

namespace test {

// A relative path, resolved against the working folder, so each fixture's ScratchDir gets its own
// save.
inline const char* const kSaveFile = "saves/save.data";

// Everything a saved event keeps, in list order.
inline std::string EventsOf(const SceneManagerMoveable& scene) {
    // Follows GetEvents order, so the same events in another order give another string.
    std::ostringstream out;
    for (const auto& event : scene.GetEvents()) {
        // Enemies are matched first and skip the tile fields below.
        if (auto* enemy = dynamic_cast<MapEventEnemy*>(event.get())) {
            const sf::Vector2f at = enemy->GetSpritePosition();
            out << "enemy " << enemy->GetKind() << " " << at.x << "," << at.y << " " << enemy->GetSpeed() << " "
                << enemy->IsFollowing() << " " << enemy->GetChaseRangeSquared() << ";";
            continue;
        }
        // Any event that is neither an enemy nor a tile still leaves a mark, so a lost or extra
        // event changes the count of entries.
        auto* tile = dynamic_cast<MapEventTile*>(event.get());
        if (!tile) {
            out << "unknown event;";
            continue;
        }
        const sf::FloatRect area = tile->GetPosition();
        // typeid names are the implementation's own, which is fine for comparing two runs of one
        // build.
        out << typeid(*event).name() << " " << area.left << "," << area.top << " " << tile->IsWalkOn();
        if (auto* stairs = dynamic_cast<MapEventStairs*>(event.get())) out << " down " << stairs->IsDown();
        if (auto* chest = dynamic_cast<MapEventChest*>(event.get())) out << " opened " << chest->IsOpened();
        if (auto* shop = dynamic_cast<MapEventShop*>(event.get())) {
            out << " shop " << shop->GetShopType() << " inn " << shop->GetInnPrice();
            for (const auto& offered : shop->GetOfferIds()) out << " " << offered.first << ":" << offered.second;
        }
        out << ";";
    }
    return out.str();
}

// What a walkable scene shows of its map, its hero and its events.
struct SceneState {
    std::string kind;
    std::uint64_t tiles = 0;
    sf::Vector2f hero;
    std::string events;
    // A scene that is not walkable keeps tiles 0, a default hero and no events, so two such scenes
    // compare equal by their kind alone.
    bool operator==(const SceneState& o) const {
        return kind == o.kind && tiles == o.tiles && hero == o.hero && events == o.events;
    }
};

inline SceneState StateOf(SceneManager* scene) {
    SceneState state;
    state.kind = typeid(*scene).name();
    if (auto* map = dynamic_cast<SceneManagerMoveable*>(scene)) {
        state.tiles = maptest::Checksum(map->GetMap());
        state.hero = map->GetHeroPosition();
        state.events = EventsOf(*map);
    }
    return state;
}

// Lets gtest print both sides of a failed comparison of states.
inline std::ostream& operator<<(std::ostream& out, const SceneState& s) {
    return out << s.kind << " tiles " << s.tiles << " hero " << s.hero.x << "," << s.hero.y << " events " << s.events;
}

class SaveFixture : public ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        // A skipped or failed screen setup has no usable controller.
        if (IsSkipped() || HasFatalFailure()) return;
        CloseAll();
        m_controller->InitValues();
        // Removes any save left by an earlier case, so a load only finds what this test wrote.
        std::filesystem::remove(kSaveFile);
        // The enemy maker is static, and TearDown sets it back to null.
        DungeonConfiguration::SetEnemyMaker(
            [](int kind, int level) { return EnemyFactory::GetEntity(static_cast<EnemyFactory::EnemyList>(kind), level); });
        m_controller->LoadSceneManager(new SceneManagerMainMenu());
    }
    void TearDown() override {
        // Cleanup runs only when the screen fixture made a controller.
        if (m_controller) {
            CloseAll();
            m_controller->SetDungeonConfiguration(nullptr);
            DungeonConfiguration::SetEnemyMaker(nullptr);
            MusicController::StopIfPlaying();
        }
        ScreenFixture::TearDown();
    }
    void CloseAll() {
        test::CloseAllScenes(m_controller);
    }
    // Heroes of real classes with their skills; the first wears a piece that
    // the item stacks list too.
    void MakeParty(int heroes) {
        Party* party = m_controller->getParty();
        const CharacterClass::CharacterClassEnum classes[] = {CharacterClass::Paladin, CharacterClass::Mage,
                                                              CharacterClass::Vampire, CharacterClass::Cleric};
        // Classes cycle by i % 4, so five heroes give a second Paladin; heroes must be at least 1,
        // because front() is used below.
        for (int i = 0; i < heroes; ++i) {
            PartyMember* hero = CharacterClass::GetCharacterClass(classes[i % 4])->GetNewPartyMember();
            hero->SetTeamId(0);
            hero->GetStartingSkills(2);
            party->AddPartyMember(hero);
        }
        party->AddMoney(321);
        // Two equal pieces are added. Only the first is worn, by the first hero, so one stack has
        // a wearer and one does not.
        auto piece = party->AddItem(ItemFactory::GetInstance()->GetEquipment(Equipment::Position0, 1));
        party->GetAllPartyMembers()->front()->SetEquipment(Equipment::Position0,
                                                           std::dynamic_pointer_cast<Equipment>(piece));
        party->AddItem(ItemFactory::GetInstance()->GetEquipment(Equipment::Position0, 1));
    }
    SceneManagerVillage* PushVillage(unsigned int seed) {
        auto* village = new SceneManagerVillage(30, 20, seed, new MapFillVillage());
        m_controller->LoadSceneManager(village);
        return village;
    }
    void StartDungeon(int levels, int id, unsigned int seed) {
        auto* configuration = new DungeonConfiguration(levels, seed, id);
        m_controller->SetDungeonConfiguration(configuration);
    }
    void Down() { m_controller->GotoNextLevel(); }
    void Up() {
        m_controller->GotoPreviousLevel();
        // Runs frames after going up, before the test looks at the stack.
        m_keys.Frames();
    }
    void OpenMenu() { m_controller->LoadSceneManager(new SceneManagerGameMenu()); }
    std::vector<SceneState> Stack() {
        std::vector<SceneState> states;
        for (std::size_t i = 0; i < m_controller->GetSceneCount(); ++i)
            states.push_back(StateOf(m_controller->GetSceneAt(i)));
        return states;
    }
    // Gives the scene objects themselves, so a test can tell whether a load replaced them, which
    // Stack's values cannot show.
    std::vector<SceneManager*> StackPointers() {
        std::vector<SceneManager*> scenes;
        for (std::size_t i = 0; i < m_controller->GetSceneCount(); ++i) scenes.push_back(m_controller->GetSceneAt(i));
        return scenes;
    }
    SceneManagerDungeon* LevelAt(std::size_t index) {
        // Null when the scene at that index is not a dungeon level.
        return dynamic_cast<SceneManagerDungeon*>(m_controller->GetSceneAt(index));
    }
    std::string SaveBytes() {
        // Writes the save first, so the bytes returned are those of the current stack.
        m_controller->SaveToFile();
        return ReadFile(kSaveFile);
    }

    maptest::QuietOutput m_quiet;
    // Its own save folder: tests of the save file run side by side.
    ScratchDir m_scratch;
};

}  // namespace test
