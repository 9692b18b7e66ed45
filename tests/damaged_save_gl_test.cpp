// Save files damaged at scale, through the load the main menu's continue
// runs: every truncation of a real save on a dungeon level, and thousands of
// seeded mutations of it and of one in the village. A load that fails
// changes nothing (party, stack, level bookkeeping, the files on disk); one
// that succeeds gives a game in bounds that plays, saves and loads again.
// Saves killed with SIGKILL at random points of their write leave the old or
// the new file whole, and the next start loads it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/CRandom.h"
#include "core/Configuration.h"
#include "core/FileOutcome.h"
#include "core/SaveArchive.h"
#include "game/GameController.h"
#include "map/DungeonConfiguration.h"
#include "map/MapEventChest.h"
#include "map/MapEventEnemy.h"
#include "map/MapEventHero.h"
#include "map/TileMap.h"
#include "party/Equipment.h"
#include "party/Item.h"
#include "party/PartyMember.h"
#include "presentation/AnimatedNode.h"
#include "scenes/SceneManagerChooseHero.h"
#include "scenes/SceneManagerDungeon.h"
#include "scenes/SceneManagerMainMenu.h"
#include "tests/ControllerReset.h"
#include "tests/TestSupport.h"
#include "tests/support/Damage.h"
#include "tests/support/SavedGame.h"

DEFINE_ALLOCATION_WATCH

namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::SceneState;
using test::StateOf;
using test::WriteFile;
const char* const kSave = test::kSaveFile;
// The names the save file gives its classes.
const std::vector<std::string> kClassNames = {
    "SceneManagerGameMenu", "SceneManagerMainMenu", "SceneManagerVillage", "SceneManagerMoveable",
    "SceneManagerDungeon",  "MapFillVillage",       "MapFillDungeon",      "MapFillDungeon2",
    "MapFillIceDungeon",    "MapEventTile",         "MapEventDungeonEntrance", "MapEventShop",
    "MapEventHero",         "MapEventChest",        "MapEventStairs",      "MapEventEnemy",
    "Equipment",            "PassiveSkill"};

// Everything of the party a load could touch, pointers included: a failed
// load must leave even the same objects in place.
std::string PartyText(Party& party) {
    std::ostringstream out;
    out << "money " << party.GetMoney() << "\n";
    for (const auto& hero : *party.GetAllPartyMembers()) {
        out << hero.get() << " " << hero->GetName() << " hp " << hero->GetHp() << " mp " << hero->GetMp() << " level "
            << hero->GetLevel() << " exp " << hero->GetExp() << " class " << hero->GetClass() << " team "
            << hero->GetTeamId() << " sprite " << hero->GetSpriteTexture() << " hp-for-mp "
            << hero->GetUseHpInsteadOfMp() << "\n ";
        for (const auto& a : hero->GetBaseAttributes()) out << " a" << a.first << "=" << a.second;
        for (const auto& r : hero->GetBaseResistances()) out << " r" << r.first << "=" << r.second;
        for (const auto& skill : *hero->GetSkillList()) out << " s" << skill.get();
        for (const auto& piece : hero->GetAllEquipment()) out << " e" << piece.first << "=" << piece.second.get();
        out << "\n";
    }
    for (const auto* list : {party.GetActivePartyMembers(), party.GetDeadPartyMembers()}) {
        out << "list";
        for (const auto& hero : *list) out << " " << hero.get();
        out << "\n";
    }
    for (const auto& stack : *party.GetItems())
        out << "items " << stack.first << " x " << stack.second.get() << " " << stack.second->GetItemId() << "\n";
    return out.str();
}

std::set<std::string> SaveFolder() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator("saves")) names.insert(entry.path().filename().string());
    return names;
}

class DamagedSave : public test::SaveFixture {
protected:
    // The same heroes, names and shops on every run: a failure names a
    // mutation that can be tried again.
    void SetUp() override {
        test::SaveFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        CRandom::Srand(1919u);
        m_controller->GetRandomGenerator()->seed(1919u);
    }

    // What a load that fails must leave as it was. What each hero holds and
    // the scenes' maps and events (the costly part) only when `deep`.
    struct Snapshot {
        std::vector<SceneManager*> scenes;
        Party::MemberList heroes;
        int money = 0;
        std::vector<SceneState> states;
        std::string party;
        DungeonConfiguration* configuration = nullptr;
        int level = 0;
        std::size_t leftLevels = 0;
        bool loadedFromSave = false;
    };
    Snapshot Take(bool deep) {
        Snapshot s;
        s.scenes = StackPointers();
        s.heroes = *m_controller->getParty()->GetAllPartyMembers();
        s.money = m_controller->getParty()->GetMoney();
        if (deep) {
            s.states = Stack();
            s.party = PartyText(*m_controller->getParty());
        }
        s.configuration = m_controller->GetDungeonConfiguration();
        s.level = m_controller->GetCurrentLevel();
        s.leftLevels = m_controller->GetLeftLevelCount();
        s.loadedFromSave = m_controller->IsLoadedFromSave();
        return s;
    }
    void ExpectSame(const Snapshot& before, bool deep) {
        const Snapshot after = Take(deep);
        EXPECT_EQ(after.scenes, before.scenes);
        EXPECT_EQ(after.heroes, before.heroes);
        EXPECT_EQ(after.money, before.money);
        if (deep) {
            EXPECT_EQ(after.states, before.states);
            EXPECT_EQ(after.party, before.party);
        }
        EXPECT_EQ(after.configuration, before.configuration);
        EXPECT_EQ(after.level, before.level);
        EXPECT_EQ(after.leftLevels, before.leftLevels);
        EXPECT_EQ(after.loadedFromSave, before.loadedFromSave);
    }

    // A whole game the way the loader's checks describe it.
    void ExpectInBounds() {
        Party* party = m_controller->getParty();
        EXPECT_GE(party->GetMoney(), 0);
        const Party::MemberList& heroes = *party->GetAllPartyMembers();
        ASSERT_FALSE(heroes.empty());
        std::set<PartyMember*> distinct;
        for (const auto& hero : heroes) {
            ASSERT_NE(hero, nullptr);
            distinct.insert(hero.get());
            EXPECT_GE(hero->GetHp(), 1);
            EXPECT_GE(hero->GetMp(), 0);
            EXPECT_GE(hero->GetLevel(), 1);
            EXPECT_GE(hero->GetExp(), 0);
            EXPECT_EQ(hero->GetTeamId(), 0);
            EXPECT_NE(hero->GetClass(), nullptr);
            for (const auto& r : hero->GetBaseResistances()) EXPECT_TRUE(std::isfinite(r.second)) << r.second;
            for (const auto& skill : *hero->GetSkillList()) EXPECT_NE(skill, nullptr);
            for (const auto& piece : hero->GetAllEquipment())
                if (piece.second) {
                    EXPECT_TRUE(piece.second->IsEquipped());
                }
        }
        EXPECT_EQ(distinct.size(), heroes.size()) << "a hero listed twice";
        const Party::MemberList& active = *party->GetActivePartyMembers();
        EXPECT_FALSE(active.empty());
        EXPECT_LE(static_cast<int>(active.size()), Configuration::GetInstance()->GetMaxPartySize());
        for (const auto& hero : active) EXPECT_EQ(distinct.count(hero.get()), 1u) << "an active hero not a member";
        for (const auto& stack : *party->GetItems()) {
            EXPECT_GE(stack.first, 1);
            EXPECT_NE(stack.second, nullptr);
        }

        // The saved shape: main menu, then nothing or the village and levels
        // 1 to k of the controller's dungeon, the game menu on top.
        const std::size_t count = m_controller->GetSceneCount();
        ASSERT_GE(count, 2u);
        EXPECT_EQ(m_controller->GetSceneAt(0)->GetType(), SceneManager::MainMenu);
        EXPECT_EQ(m_controller->GetSceneAt(count - 1)->GetType(), SceneManager::Menu);
        int deepest = 0;
        for (std::size_t i = 1; i + 1 < count; ++i) {
            auto* map = dynamic_cast<SceneManagerMoveable*>(m_controller->GetSceneAt(i));
            ASSERT_NE(map, nullptr);
            const sf::Vector2f hero = map->GetHeroPosition();
            // The feet box inside the map (the sprite may reach past the edges).
            const sf::FloatRect feet = map->GetHero()->getGlobalBoundingBox();
            const float tile = static_cast<float>(TileMap::GetTileWidth());
            EXPECT_TRUE(std::isfinite(hero.x) && std::isfinite(hero.y) && feet.left > -1.f && feet.top > -1.f &&
                        feet.left + feet.width < static_cast<float>(map->GetMap().GetWidth()) * tile + 1.f &&
                        feet.top + feet.height < static_cast<float>(map->GetMap().GetHeight()) * tile + 1.f)
                << hero.x << "," << hero.y;
            for (const auto& event : map->GetEvents()) {
                ASSERT_NE(event, nullptr);
                if (auto* enemy = dynamic_cast<MapEventEnemy*>(event.get())) {
                    const sf::Vector2f at = enemy->GetSpritePosition();
                    EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(enemy->GetSpeed()) &&
                                std::isfinite(enemy->GetChaseSpeed()) && std::isfinite(enemy->GetChaseRangeSquared()));
                    ASSERT_NE(enemy->GetGroup(), nullptr);
                    EXPECT_FALSE(enemy->GetGroup()->empty());
                }
            }
            if (i == 1) {
                EXPECT_EQ(map->GetType(), SceneManager::Village);
                continue;
            }
            auto* level = dynamic_cast<SceneManagerDungeon*>(map);
            ASSERT_NE(level, nullptr);
            EXPECT_EQ(level->GetLevel(), static_cast<int>(i) - 1);
            EXPECT_EQ(level->GetConfiguration(), m_controller->GetDungeonConfiguration());
            deepest = level->GetLevel();
        }
        if (deepest > 0) {
            EXPECT_EQ(m_controller->GetCurrentLevel(), deepest);
        }
        EXPECT_EQ(m_controller->GetLeftLevelCount(), 0u);
        EXPECT_TRUE(m_controller->IsLoadedFromSave());
    }

    // A loaded game plays a few frames (its game menu showing the heroes,
    // then the map it was over), saves from its game menu again, and that
    // file loads.
    void PlaySaveAndLoadAgain() {
        m_keys.Frames(2);
        m_controller->CloseActiveSceneManger();
        m_keys.Frames(3);
        OpenMenu();
        m_keys.Frames(1);
        m_controller->SaveToFile();
        EXPECT_TRUE(m_controller->LoadFromFile()) << "a loaded game saved again does not load";
    }

    // Loads every damaged copy of `valid` through the game's own path.
    void LoadEveryDamage(const char* name, const std::string& valid, test::DamagePlan plan) {
        plan.words = kClassNames;
        int loaded = 0;
        int refused = 0;
        std::size_t largest = 0;
        // Taken again after every load that succeeds.
        Snapshot before = Take(true);
        const test::DamageFigures figures = test::ForEachDamage(valid, plan, [&](const std::string& damaged) {
            WriteFile(kSave, damaged);
            test::AllocationWatch::Arm();
            const bool ok = m_controller->LoadFromFile();
            const std::size_t allocation = test::AllocationWatch::Disarm();
            largest = std::max(largest, allocation);
            EXPECT_LE(allocation, test::kAllocationCap + damaged.size());
            if (!ok) {
                // Whether a failed load touched a hero, a map or the files
                // shows in any few of them: the deep look at every eighth.
                const bool deep = refused++ % 8 == 0;
                ExpectSame(before, deep);
                if (deep) {
                    EXPECT_EQ(ReadFile(kSave), damaged) << "a load never writes the save";
                    EXPECT_EQ(SaveFolder(), std::set<std::string>{"save.data"});
                }
                return;
            }
            ++loaded;
            ExpectInBounds();
            if (!HasFailure()) PlaySaveAndLoadAgain();
            before = Take(true);
        }, this);
        std::cerr << name << ": " << valid.size() << " bytes; " << figures.tried << " damaged files loaded ("
                  << figures.truncations << " truncations), "
                  << refused << " refused with nothing changed, " << loaded
                  << " still a whole game; largest allocation " << largest << " bytes; slowest load "
                  << figures.slowestMs << " ms" << std::endl;
    }

    // The party of a new journey after a while: heroes, an item worn and
    // one in the bag.
    std::string DungeonSave(int heroes = 2) {
        MakeParty(heroes);
        PushVillage(21u);
        StartDungeon(2, 1, 31u);
        Down();
        OpenMenu();
        return SaveBytes();
    }
};

TEST_F(DamagedSave, OnADungeonLevel) {
    const std::string valid = DungeonSave();
    ASSERT_NE(valid.find("SceneManagerDungeon"), std::string::npos);
    LoadEveryDamage("dungeon save", valid, {1819u, 1400});
}

TEST_F(DamagedSave, InTheVillage) {
    MakeParty(1);
    PushVillage(4711u);
    OpenMenu();
    const std::string valid = SaveBytes();
    // Every cut of a party, a main menu and a village record is among the
    // dungeon save's truncations: here mutations only, of another party and
    // a stack that ends at the village.
    ASSERT_NE(valid.find("SceneManagerVillage"), std::string::npos);
    LoadEveryDamage("village save", valid, {1920u, 600, valid.size()});
}

// Every class name the game registers, put in the place of each kind of
// pointer a real save names a class for: a scene, a map's fill, a map event,
// an item of the party, a hero's skill. The record behind it is then read as
// that class, or the name is of another kind altogether (a menu where the
// village keeps its fill). Each file is refused with nothing changed, and
// nothing made for it is lost: the leak check at the end of the program
// fails on any object a refused name left behind. (Effects are saved as
// their catalogue ids, with no class name.)
TEST_F(DamagedSave, EveryClassNameInThePlaceOfAnotherIsRefused) {
    // The third hero, a vampire, has his class's passive skill.
    const std::string valid = DungeonSave(3);
    struct Place {
        const char* kind;
        const char* name;
    };
    const Place places[] = {
        {"scene", "SceneManagerVillage"},      {"scene", "SceneManagerDungeon"},
        {"fill", "MapFillVillage"},            {"fill", "MapFillDungeon"},
        {"event", "MapEventDungeonEntrance"},  {"event", "MapEventStairs"},
        {"item", "Equipment"},                 {"skill", "PassiveSkill"},
    };
    int refused = 0;
    for (const Place& place : places) {
        for (const std::string& name : kClassNames) {
            if (name == place.name) continue;
            SCOPED_TRACE(::testing::Message() << place.kind << " " << place.name << " named " << name);
            const std::string damaged = test::RenameClass(valid, place.name, name);
            ASSERT_FALSE(damaged.empty()) << "the save names no " << place.name;
            const Snapshot before = Take(false);
            WriteFile(kSave, damaged);
            const bool loaded = m_controller->LoadFromFile();
            EXPECT_FALSE(loaded);
            if (loaded) continue;
            ExpectSame(before, false);
            refused += !HasFailure();
        }
    }
    std::cerr << refused << " files with a class name of another kind refused" << std::endl;
}

// The dungeon entrance, the chest and the hero who may join save the same
// record, so a file with one of them renamed as another reads whole. A
// scene takes only the kinds of event it makes: the village its entrance
// and its shops, a dungeon level its stairs, its chest, a waiting hero and
// enemies. The village is loaded as Continue loads a save of it; a level as
// its own record, read by the same loaders, since in a whole save the class
// versions the village wrote before it no longer fit a record read as
// another class. A chest renamed as a hero is of a kind its level makes: it
// loads, a damage no check without a checksum tells from a game.
TEST_F(DamagedSave, ARenamedEventLoadsOnlyWhereItsSceneMakesOne) {
    MakeParty(1);
    PushVillage(4711u);
    OpenMenu();
    const std::string village = SaveBytes();
    for (const char* kind : {"MapEventHero", "MapEventChest"}) {
        SCOPED_TRACE(::testing::Message() << "the village's entrance named " << kind);
        const std::string damaged = test::RenameClass(village, "MapEventDungeonEntrance", kind);
        ASSERT_FALSE(damaged.empty());
        const Snapshot before = Take(true);
        WriteFile(kSave, damaged);
        const bool loaded = m_controller->LoadFromFile();
        EXPECT_FALSE(loaded) << "a village with an event it never makes";
        if (!loaded) ExpectSame(before, true);
    }

    StartDungeon(2, 1, 31u);
    Down();
    auto* level = dynamic_cast<SceneManagerDungeon*>(m_controller->GetActiveSceneManager());
    ASSERT_NE(level, nullptr);
    sf::FloatRect chest;
    for (const auto& event : level->GetEvents()) {
        ASSERT_EQ(dynamic_cast<MapEventHero*>(event.get()), nullptr) << "a level with a hero waiting";
        if (auto* found = dynamic_cast<MapEventChest*>(event.get())) chest = found->GetPosition();
    }
    ASSERT_GT(chest.width, 0.f);
    std::ostringstream out(std::ios::binary);
    {
        SaveArchive::Output ar(out);
        // Written as the save writes a scene; the stack keeps owning it.
        const std::shared_ptr<SceneManager> scene(std::shared_ptr<SceneManager>(), level);
        ar(scene);
    }
    struct Case {
        const char* kind;
        bool loads;
    };
    for (const Case c : {Case{"MapEventDungeonEntrance", false}, Case{"MapEventChest", true},
                         Case{"MapEventHero", true}}) {
        SCOPED_TRACE(::testing::Message() << "the level's chest named " << c.kind);
        const std::string damaged = c.kind == std::string("MapEventChest")
                                        ? out.str()
                                        : test::RenameClass(out.str(), "MapEventChest", c.kind);
        ASSERT_FALSE(damaged.empty());
        // The file, holding the level's dungeon, outlives the level.
        SaveArchive::InputFile file(damaged);
        std::shared_ptr<SceneManager> loaded;
        std::string refusal;
        try {
            file.Archive()(loaded);
        } catch (const std::exception& error) {
            refusal = error.what();
        }
        EXPECT_EQ(refusal.empty(), c.loads) << refusal;
        if (!c.loads || !loaded) continue;
        EXPECT_EQ(file.BytesLeft(), 0u);
        auto* read = dynamic_cast<SceneManagerDungeon*>(loaded.get());
        ASSERT_NE(read, nullptr);
        int atTheChest = 0;
        for (const auto& event : read->GetEvents()) {
            auto* tile = dynamic_cast<MapEventTile*>(event.get());
            if (!tile || tile->GetPosition() != chest) continue;
            ++atTheChest;
            const bool asHero = c.kind == std::string("MapEventHero");
            EXPECT_EQ(typeid(*event) == typeid(MapEventHero), asHero);
            EXPECT_EQ(typeid(*event) == typeid(MapEventChest), !asHero);
        }
        EXPECT_EQ(atTheChest, 1);
    }
}

// A map's seed of 0 tells the generators to draw a new map from the clock:
// the game never saves one, and a file whose seed was zeroed would load a
// map other than the saved one under the saved events and hero (the dungeon
// entrance in a wall, say). Such a file is refused like any other damage.
TEST_F(DamagedSave, AZeroedMapSeedIsRefused) {
    const std::string valid = DungeonSave();
    // The seed comes right before the fill's class mark and name.
    struct Case {
        const char* fill;
        std::uint32_t seed;
    };
    for (const Case c : {Case{"MapFillVillage", 21u}, Case{"MapFillDungeon", 32u}}) {
        SCOPED_TRACE(c.fill);
        const std::size_t at = valid.find(c.fill) - 8 - 4 - 4;
        std::string damaged = valid;
        ASSERT_EQ(damaged.substr(at, 4), std::string(reinterpret_cast<const char*>(&c.seed), 4));
        damaged.replace(at, 4, std::string(4, '\0'));
        const std::vector<SceneState> saved = Stack();
        const std::vector<SceneManager*> scenes = StackPointers();
        WriteFile(kSave, damaged);
        EXPECT_FALSE(m_controller->LoadFromFile()) << "loaded a new map under the saved events";
        EXPECT_EQ(StackPointers(), scenes);
        EXPECT_EQ(Stack(), saved);
    }
}

// The maxima of a hero (his own and his pieces') hold his hit points and
// mana when he loads, as in play: damaged maxima below 1 hit point or below
// 0 mana would bring back a dead hero among the living, or negative mana.
TEST_F(DamagedSave, MaximaThatLeaveNoHitPointsAreRefused) {
    DungeonSave();
    PartyMember* hero = (*m_controller->getParty()->GetAllPartyMembers())[1].get();
    ASSERT_TRUE(hero->GetAllEquipment().empty() || !hero->GetAllEquipment().begin()->second);
    const int maxHp = hero->GetBaseAttribute(BattleEnums::MaxHp);
    const int maxMp = hero->GetBaseAttribute(BattleEnums::MaxMp);
    const int hp = hero->GetHp(), mp = hero->GetMp();
    struct Case {
        BattleEnums::Attribute attribute;
        int value;
        bool loads;
    };
    for (const Case c : {Case{BattleEnums::MaxHp, 0, false}, Case{BattleEnums::MaxHp, -20, false},
                         Case{BattleEnums::MaxMp, -3, false}, Case{BattleEnums::MaxHp, 1, true},
                         Case{BattleEnums::MaxMp, 0, true}}) {
        SCOPED_TRACE(::testing::Message() << "attribute " << c.attribute << " = " << c.value);
        // The game's writer, of a hero whose table the damage changed.
        auto set = [&](BattleEnums::Attribute attribute, int value) {
            hero->InitAttribute(BattleEnums::MaxHp, maxHp);
            hero->InitAttribute(BattleEnums::MaxMp, maxMp);
            hero->InitAttribute(attribute, value);
            hero->SetHp(hp);
            hero->SetMp(mp);
        };
        set(c.attribute, c.value);
        const std::string damaged = SaveBytes();
        set(BattleEnums::MaxHp, maxHp);
        const std::vector<SceneManager*> scenes = StackPointers();
        const std::string party = PartyText(*m_controller->getParty());
        WriteFile(kSave, damaged);
        ASSERT_EQ(m_controller->LoadFromFile(), c.loads);
        if (!c.loads) {
            EXPECT_EQ(StackPointers(), scenes);
            EXPECT_EQ(PartyText(*m_controller->getParty()), party);
            continue;
        }
        PartyMember* loaded = (*m_controller->getParty()->GetAllPartyMembers())[1].get();
        EXPECT_EQ(loaded->GetHp(), c.attribute == BattleEnums::MaxHp ? 1 : hp);
        EXPECT_EQ(loaded->GetMp(), c.attribute == BattleEnums::MaxMp ? 0 : mp);
        // The next case changes the hero of the stack of the moment.
        hero = loaded;
    }
}

// A failed load rebuilds heroes and levels before it fails, drawing from
// both generators; it gives the draws back. The next new journey after a
// continue that failed at the file's very end (every level rebuilt) has the
// heroes and pieces it has without that continue.
TEST_F(DamagedSave, FailedLoadLeavesTheNextJourneyAsItWas) {
    const std::string damaged = DungeonSave() + std::string("\x01", 1);
    auto newJourney = [&](bool failedLoadFirst) {
        test::ClearScenesAndParty(m_controller);
        m_controller->LoadSceneManager(new SceneManagerMainMenu());
        CRandom::Srand(2024u);
        m_controller->GetRandomGenerator()->seed(2024u);
        if (failedLoadFirst) {
            WriteFile(kSave, damaged);
            EXPECT_FALSE(m_controller->LoadFromFile());
        }
        std::ostringstream out;
        const GameController::RandomEngine engine = *m_controller->GetRandomGenerator();
        out << "generators " << CRandom::GetState() << " " << GameController::RandomEngine(engine)() << "\n";
        SceneManagerChooseHero choice;
        choice.StartDungeon();
        for (const auto& hero : *m_controller->getParty()->GetAllPartyMembers()) {
            out << hero->GetName() << " class " << hero->GetClass()->GetClassType() << " hp " << hero->GetHp();
            for (const auto& a : hero->GetBaseAttributes()) out << " " << a.first << "=" << a.second;
            out << "\n";
        }
        for (const auto& stack : *m_controller->getParty()->GetItems()) {
            auto* piece = dynamic_cast<Equipment*>(stack.second.get());
            out << "item " << stack.second->GetItemId();
            if (piece)
                for (const auto& buff : piece->GetAttributeBuffs()) out << " " << buff.first << "=" << buff.second;
            out << "\n";
        }
        return out.str();
    };
    const std::string without = newJourney(false);
    const std::string after = newJourney(true);
    EXPECT_EQ(after, without);
}

// A child saves two games in turn (they differ in the money and the hero's
// place on the level) as fast as it can and is killed at a random moment,
// over and over, after being frozen at a few random moments before (each
// one a kill as far as the files go). Now and then the save is removed
// first, as before the first save of a journey. After each moment the file
// is absent or one of the two whole, a temporary file left beside it is
// never taken for the save, and the next start loads the file.
TEST_F(DamagedSave, SavesKilledAtRandomLeaveAWholeFile) {
    DungeonSave();
    SceneManagerDungeon* level = LevelAt(2);
    ASSERT_NE(level, nullptr);
    const sf::Vector2f placeA = level->GetHeroPosition();
    const sf::Vector2f placeB(placeA.x + 32.f, placeA.y + 32.f);
    // On the stack of the moment: every load makes new scenes.
    auto become = [&](int money, sf::Vector2f place) {
        m_controller->getParty()->SetMoney(money);
        LevelAt(2)->GetHero()->setPosition(place.x, place.y);
    };
    become(500, placeA);
    const std::string first = SaveBytes();
    become(77777, placeB);
    const std::string second = SaveBytes();
    ASSERT_NE(first, second);
    WriteFile(kSave, first);
    ASSERT_TRUE(m_controller->LoadFromFile());

    test::Deadline deadline(240);
    std::mt19937 random(1912u);
    // The first write of a child is slow (its memory is copied as it is
    // touched): the first moment may come after a few writes.
    const test::KillPlan plan{3, 80000, 8000};
    constexpr int kChildren = 80;
    int kills = 0, freezes = 0, sawFirst = 0, sawSecond = 0, sawNone = 0, leftTemporary = 0;
    // No save yet: until a write of a child got through.
    bool none = false;
    // At a freeze the bytes tell (both files load); a kill is followed by
    // the next start.
    auto check = [&](const char* moment, bool start) {
        const std::set<std::string> files = SaveFolder();
        // One temporary name only: nothing piles up however often a write dies.
        for (const std::string& name : files)
            ASSERT_TRUE(name == "save.data" || name == "save.data.tmp") << name;
        leftTemporary += files.count("save.data.tmp") != 0;
        if (!fs::exists(kSave)) {
            ASSERT_TRUE(none) << moment << " " << kills << ": the save is lost";
            ++sawNone;
            if (start) {
                EXPECT_FALSE(m_controller->LoadAvailable()) << "a temporary file offered as the save";
            }
            return;
        }
        none = false;
        const std::string now = ReadFile(kSave);
        ASSERT_TRUE(now == first || now == second) << moment << " " << kills << " left " << now.size() << " bytes";
        (now == first ? sawFirst : sawSecond)++;
        if (!start) return;
        // Continue is offered and loads that game.
        ASSERT_TRUE(m_controller->LoadAvailable());
        ASSERT_TRUE(m_controller->LoadFromFile()) << moment << " " << kills;
        EXPECT_EQ(m_controller->getParty()->GetMoney(), now == first ? 500 : 77777);
        EXPECT_EQ(LevelAt(2)->GetHeroPosition(), now == first ? placeA : placeB);
    };
    for (int child = 0; child < kChildren; ++child) {
        if (child % 10 == 9) {
            fs::remove(kSave);
            none = true;
        }
        const bool killed = test::KillWriterAtRandom(
            random,
            [&] {
                become(77777, placeB);
                m_controller->SaveToFile();
                become(500, placeA);
                m_controller->SaveToFile();
            },
            plan, [&] {
                ++freezes;
                check("freeze", false);
            });
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(killed) << "the writer ended by itself";
        ++kills;
        check("kill", true);
        ASSERT_FALSE(HasFatalFailure());
    }
    // The next whole write takes the temporary file with it.
    m_controller->SaveToFile();
    EXPECT_EQ(SaveFolder(), std::set<std::string>{"save.data"});
    std::cerr << "save: " << kills << " writers killed and " << freezes << " frozen at random moments; "
              << sawFirst << " left the first file, " << sawSecond << " the second, " << sawNone << " none yet; "
              << leftTemporary << " found a temporary file" << std::endl;
    EXPECT_GT(sawFirst, 0);
    EXPECT_GT(sawSecond, 0);
    EXPECT_GT(leftTemporary, 0) << "no kill came during a write";
}

}  // namespace
