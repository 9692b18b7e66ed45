/*
 * Rolls a dungeon's variant and fills its weighted enemy and boss tables, builds level scenes from
 * it, draws enemies by weight and grants the rewards for clearing it. Init or SetVariant must run
 * before any enemy is drawn, because FillTables sets both tables and their weight sums. Enemies
 * are made and heroes join through two replaceable function-local statics that every configuration
 * shares. By default these are the enemy catalogue and the party.
 */
#include "map/DungeonConfiguration.h"

#include <vector>

#include "battle/EnemyFactory.h"
#include "core/CRandom.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "core/MusicController.h"
#include "map/MapFillDungeon.h"
#include "party/CharacterClass.h"
#include "scenes/SceneManagerDungeon.h"

namespace {
// The kind number is cast straight to the factory's list, so table kinds must follow that list's
// numbering.
Entity* CatalogueEnemy(int kind, int level) {
    return EnemyFactory::GetEntity(static_cast<EnemyFactory::EnemyList>(kind), level);
}

// A function-local static exists before its first use, whatever the static initialisation order
// is; replacing it affects every configuration.
DungeonConfiguration::EnemyMaker& Maker() {
    static DungeonConfiguration::EnemyMaker maker = CatalogueEnemy;
    return maker;
}
}  // namespace

DungeonConfiguration::DungeonConfiguration(int nrLevels, unsigned int seed, int dungeonId) {
    SetValues(nrLevels, seed, dungeonId);
    Init();
}

void DungeonConfiguration::SetValues(int nrLevels, unsigned int seed, int dungeonId) {
    m_nrLevels = nrLevels;
    m_seed = seed;
    m_dungeonId = dungeonId;
}

// Dungeon 1 never calls Rand. Other dungeons draw once for ice and twice more only when not ice,
// so the variant changes how many later draws are used up.
void DungeonConfiguration::Init() {
    if (m_dungeonId == 1) {
        m_ice = 0;
        m_secondStyle = 0;
        m_generationType = Enums::CellularAutomata;
    } else {
        m_ice = CRandom::Rand() % 2;
        if (m_ice) {
            m_generationType = Enums::CellularAutomata;
            m_secondStyle = 0;
        } else {
            m_generationType = static_cast<Enums::GenerationType>(CRandom::Rand() % 2);
            m_secondStyle = CRandom::Rand() % 2;
        }
    }
    FillTables();
}

void DungeonConfiguration::SetVariant(bool ice, bool secondStyle, Enums::GenerationType generation) {
    m_ice = ice ? 1 : 0;
    // Ice overrides both the second style and the generation type, so a set variant matches one
    // that Init could have rolled.
    m_secondStyle = !ice && secondStyle ? 1 : 0;
    m_generationType = ice ? Enums::CellularAutomata : generation;
    FillTables();
}

void DungeonConfiguration::FillTables() {
    if (m_dungeonId == 1)
        m_enemies = {{Bat, 10.f}, {WaterSlime, 3.f}}, m_bosses = {{DeadWizard, 3.f}, {StoneGolem, 10.f}};
    else if (m_ice)
        m_enemies = {{StoneGolem, 7.f}, {WaterSlime, 5.f}, {IceSpirit, 15.f}}, m_bosses = {{DeadWizard, 3.f}, {IceGolem, 10.f}};
    else
        m_enemies = {{Bat, 3.f}, {StoneGolem, 7.f}, {WindEye, 10.f}, {WaterSlime, 5.f}}, m_bosses = {{DeadWizard, 10.f}};
    // The sums are reset because FillTables runs again on each SetVariant.
    m_enemySum = 0.f;
    for (const auto& entry : m_enemies) m_enemySum += entry.second;
    m_bossSum = 0.f;
    for (const auto& entry : m_bosses) m_bossSum += entry.second;
}

MapFillDungeon* DungeonConfiguration::MakeFill() const {
    MapFillDungeon* fill = nullptr;
    // Dungeon 1 always gets the plain fill, even when SetVariant gave it ice or the second style.
    if (m_dungeonId != 1 && m_ice)
        fill = new MapFillIceDungeon();
    else if (m_dungeonId != 1 && m_secondStyle)
        fill = new MapFillDungeon2();
    else
        fill = new MapFillDungeon();
    fill->InitItemChances(HasWallsAbove());
    return fill;
}

// Each level gets the seed base plus level number, for example 1000 and level 3 give 1003; the
// unsigned addition wraps rather than overflowing.
SceneManager* DungeonConfiguration::GetLevel(int level) {
    return new SceneManagerDungeon(GetMapWidth(), GetMapHeight(), m_seed + static_cast<unsigned int>(level), level, this,
                                   MakeFill(), m_generationType, HasWallsAbove());
}

int DungeonConfiguration::ChooseKind(const EnemyTable& table, float sum, int r) {
    if (table.empty()) return -1;
    // Scales r from 0..RandMax onto 0..sum and subtracts weights in ascending kind order. Dungeon
    // 1, sum 13: r = RandMax/2 gives 6.5 - 10 < 0, a Bat; r = RandMax gives 13 - 10 - 3 = 0, a
    // WaterSlime.
    float x = static_cast<float>(r) / static_cast<float>(CRandom::RandMax) * sum;
    for (const auto& entry : table) {
        x -= entry.second;
        if (x <= 0.f) return entry.first;
    }
    return table.rbegin()->first;
}

Entity* DungeonConfiguration::MakeEnemy(const EnemyTable& table, float sum, int level) {
    const int kind = ChooseKind(table, sum, CRandom::Rand());
    // Rand has already been used up even when no enemy is made.
    if (kind < 0 || !Maker()) return nullptr;
    // The enemy level includes the dungeon: dungeon 3, level 2 gives 5*2 + 2 = 12.
    return Maker()(kind, GetEnemyLevel(level));
}

Entity* DungeonConfiguration::GetDungeonEnemy(int level) { return MakeEnemy(m_enemies, m_enemySum, level); }

Entity* DungeonConfiguration::GetDungeonBoss(int level) { return MakeEnemy(m_bosses, m_bossSum, level); }

// An empty function restores the catalogue, so this path never leaves the maker empty.
void DungeonConfiguration::SetEnemyMaker(EnemyMaker maker) { Maker() = maker ? std::move(maker) : CatalogueEnemy; }

void DungeonConfiguration::PlayMusic() { MusicController::GetInstance()->PlayMusic(MusicController::Cave); }

namespace {
void PartyJoins() { GameController::getInstance()->getParty()->AddRandomMember(); }

std::function<void()>& Joiner() {
    static std::function<void()> joiner = PartyJoins;
    return joiner;
}

void JoinRandomMember() { Joiner()(); }

// Every line starts with a newline. The values form is used only when there are values to fill in.
std::string Line(const std::string& key, std::vector<std::string> values = {}) {
    Localization* texts = Localization::GetInstance();
    return "\n" + (values.empty() ? texts->GetLocalization(key) : texts->GetLocalizationWithStrings(key, &values));
}
}  // namespace

void DungeonConfiguration::SetMemberJoiner(std::function<void()> joiner) {
    Joiner() = joiner ? std::move(joiner) : PartyJoins;
}

std::string DungeonConfiguration::ClearedDungeon() {
    GameController* controller = GameController::getInstance();
    PersistentProgress* progress = controller->GetPersistentProgress();
    // Read before this clear is recorded: it tells a first clear from a repeat.
    const int cleared = progress->GetNrDungeonsCleared();
    std::string text;
    // Unlocks at most one class per clear, the first still locked in enum order. Start money is
    // given only on the first clear, and a hero always joins.
    if (m_dungeonId == 1) {
        for (int number = 0; number < PersistentProgress::NumberClasses; ++number) {
            const auto characterClass = static_cast<CharacterClass::CharacterClassEnum>(number);
            if (progress->IsClassUnlocked(characterClass)) continue;
            progress->UnlockClass(characterClass);
            text += Line("dungeon.finished.unlocked_class",
                         {Localization::GetInstance()->GetLocalization(
                             CharacterClass::GetCharacterClass(characterClass)->GetName())});
            break;
        }
        if (cleared < 1) {
            progress->AddStartMoney(100);
            text += Line("dungeon.finished.start_money", {"100"});
        }
        JoinRandomMember();
        text += Line("dungeon.finished.member");
        return text;
    }
    // A reward is certain while fewer dungeons are cleared than this dungeon's number, and 10%
    // otherwise: dungeon 3 with 2 cleared is certain, with 3 cleared it is not.
    const float chance = cleared < m_dungeonId ? 1.f : 0.1f;
    if (!(chance > CRandom::RandFraction())) return text;
    // One reward by band of x: 0.2 start money, 0.02 start member, 0.18 shop items, 0.2 shop
    // level, 0.2 hero, and the rest party money.
    const float x = CRandom::RandFraction();
    if (x < 0.2f) {
        progress->AddStartMoney(20);
        text += Line("dungeon.finished.start_money", {"20"});
    } else if (x < 0.22f) {
        progress->AddStartMember(1);
        text += Line("dungeon.finished.start_member");
    } else if (x < 0.4f) {
        progress->AddShopNrItems(1);
        text += Line("dungeon.finished.shop_number");
    } else if (x < 0.6f) {
        progress->AddShopLevel(1);
        text += Line("dungeon.finished.shop_level");
    } else if (x < 0.8f) {
        JoinRandomMember();
        text += Line("dungeon.finished.member");
    } else {
        // This money goes to the current party, not to persistent progress as the start money
        // does.
        controller->getParty()->AddMoney(100);
        text += Line("dungeon.finished.money", {"100"});
    }
    return text;
}
