// The item factory: its id table, every id's buffs, skill-generator tables,
// skill counts and extras, the draws in their order, golden pieces for fixed
// seeds, the errors for unknown ids and empty id lists, and the extras put
// back on a piece after loading.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/Attack.h"
#include "battle/Entity.h"
#include "battle/Skill.h"
#include "core/CRandom.h"
#include "core/Exceptions.h"
#include "game/GameController.h"
#include "party/Equipment.h"
#include "party/ItemFactory.h"

namespace {

using BattleEnums::Attribute;
using BattleEnums::AttackType;

// Initializers give max first: {6, 3} reads from 3 to 6.
struct Range {
    int max;
    int min;
};

// One row per id: buffed attributes with their ranges, skill strength and
// skill count range, table names, and what the extras do to a 100-damage
// physical and magic attack, the fire resistance and the healing per turn.
struct IdCase {
    // Each row's expected rarity, buff ranges, skill strength, skill count range and table numbers
    // for one id.
    int id;
    ItemFactory::ItemRarity rarity;
    std::map<Attribute, Range> buffs;
    float strength;
    Range skills;
    char targets, attacks, effects;  // table numbers '1'..'7'
    // Damage of a 100-damage physical attack after the piece's hooks: id 1 raises it to 150, and
    // ids without a physical hook leave it at 100.
    int physicalDamage;
    std::set<AttackType> physicalTypes;
    int magicDamage;
    std::set<AttackType> magicTypes;
    // Factor for attack type index 1, the only index where the extras differ from 1, as with 1.3
    // for 1001 and 2.0 for 1101.
    float fireResistance;
    // HP that one OnTurn call gives a wearer, 2 for 1201 and 0 for every other id.
    int healPerTurn;
    // Attack hooks that the factory gives the id: 0, 1 or 2.
    int attackFunctions;
};

using A = Attribute;
// Built once, on first use, and shared by every test that walks the ids. For id 1, attribute 2
// must fall between 3 and 6, while attributes 4, 6 and 0 fall between 0 and 3.
const std::vector<IdCase>& Cases() {
    static const std::vector<IdCase> cases{
        {1, ItemFactory::Common, {{A(2), {6, 3}}, {A(4), {3, 0}}, {A(6), {3, 0}}, {A(0), {3, 0}}}, 10, {3, 1},
         '1', '1', '1', 150, {}, 100, {}, 1.f, 0, 1},
        {2, ItemFactory::Common, {{A(4), {6, 3}}, {A(5), {6, 3}}, {A(0), {6, 3}}}, 10, {3, 1},
         '2', '1', '2', 100, {}, 100, {}, 1.f, 0, 0},
        {3, ItemFactory::Common, {{A(4), {3, 0}}, {A(5), {6, 3}}, {A(0), {6, 3}}, {A(6), {6, 3}}}, 10, {3, 1},
         '3', '2', '3', 100, {}, 100, {}, 1.f, 0, 0},
        {4, ItemFactory::Common, {{A(5), {3, 0}}, {A(1), {6, 3}}, {A(3), {6, 3}}, {A(6), {3, 0}}}, 10, {3, 1},
         '4', '3', '4', 100, {}, 150, {}, 1.f, 0, 1},
        {101, ItemFactory::Uncommon, {{A(2), {10, 5}}, {A(4), {5, 2}}, {A(6), {5, 2}}, {A(0), {5, 2}}}, 20, {4, 2},
         '1', '1', '1', 175, {}, 100, {}, 1.f, 0, 1},
        {102, ItemFactory::Uncommon, {{A(4), {10, 5}}, {A(5), {10, 5}}, {A(0), {10, 5}}}, 20, {4, 2},
         '5', '1', '2', 100, {}, 100, {}, 1.f, 0, 0},
        {103, ItemFactory::Uncommon, {{A(4), {5, 2}}, {A(5), {10, 5}}, {A(0), {10, 5}}, {A(6), {10, 5}}}, 20, {4, 2},
         '6', '2', '3', 100, {}, 100, {}, 1.f, 0, 0},
        {104, ItemFactory::Uncommon, {{A(5), {5, 2}}, {A(1), {10, 5}}, {A(3), {10, 5}}, {A(6), {5, 2}}}, 20, {4, 2},
         '4', '3', '4', 100, {}, 175, {}, 1.f, 0, 1},
        {1001, ItemFactory::Rare, {{A(2), {10, 5}}, {A(4), {5, 2}}, {A(6), {5, 2}}, {A(0), {5, 2}}}, 30, {5, 2},
         '1', '4', '1', 200, {BattleEnums::Fire}, 100, {}, 1.3f, 0, 2},
        {1101, ItemFactory::Rare, {{A(4), {10, 5}}, {A(5), {10, 5}}, {A(0), {10, 5}}}, 30, {5, 2},
         '7', '4', '2', 100, {}, 100, {}, 2.f, 0, 0},
        {1201, ItemFactory::Rare, {{A(4), {5, 2}}, {A(5), {10, 5}}, {A(0), {10, 5}}, {A(6), {10, 5}}}, 30, {5, 2},
         '6', '2', '3', 100, {}, 100, {}, 1.f, 2, 0},
        {1301, ItemFactory::Rare, {{A(5), {5, 2}}, {A(1), {10, 5}}, {A(3), {10, 5}}, {A(6), {5, 2}}}, 30, {5, 2},
         '4', '5', '4', 100, {}, 200, {BattleEnums::Fire}, 1.f, 0, 2},
    };
    return cases;
}

using Rows = std::vector<std::pair<int, float>>;
using FlaggedRows = std::vector<std::pair<std::pair<int, bool>, float>>;

// The tables as written, in the order added.
const std::map<char, Rows> kTargets{
    {'1', {{1, .7f}, {9, .1f}, {2, .01f}, {4, .09f}, {0, .005f}, {8, .005f}, {3, .09f}}},
    {'2', {{1, .18f}, {9, .02f}, {2, .1f}, {4, .3f}, {0, .025f}, {8, .025f}, {3, .05f}, {7, .3f}}},
    {'3', {{1, .08f}, {9, .01f}, {2, .3f}, {4, .1f}, {0, .45f}, {8, .05f}, {3, .01f}}},
    {'4', {{1, .55f}, {9, .05f}, {2, .01f}, {4, .09f}, {0, .005f}, {8, .005f}, {3, .29f}}},
    {'5', {{1, .2f}, {9, .05f}, {2, .1f}, {4, .3f}, {0, .025f}, {8, .025f}, {3, .05f}, {7, .25f}}},
    {'6', {{1, .08f}, {9, .01f}, {2, .3f}, {4, .1f}, {0, .48f}, {8, .02f}, {3, .01f}}},
    {'7', {{1, .25f}, {9, .05f}, {2, .1f}, {4, .3f}, {0, .025f}, {8, .025f}, {3, .05f}, {7, .2f}}},
};
// Rows as written, value first and weight second; the values become AttackType through typeKey.
const std::map<char, Rows> kAttackTypes{
    {'1', {{0, .8f}, {2, .05f}, {1, .05f}, {3, .05f}, {4, .05f}}},
    {'2', {{0, .05f}, {2, .35f}, {1, .05f}, {3, .25f}, {4, .3f}}},
    {'3', {{0, .04f}, {2, .24f}, {1, .24f}, {3, .24f}, {4, .24f}}},
    {'4', {{0, .4f}, {1, .5f}, {3, .05f}, {4, .05f}}},
    {'5', {{1, 1.f}}},
};
// Each effect row carries a flag, and the test splits the rows by it into the friendly (true) and
// hostile (false) tables of the generator.
const std::map<char, FlaggedRows> kEffectTypes{
    {'1', {{{5, true}, .5f}, {{4, true}, .2f}, {{1, true}, .3f}, {{0, false}, .5f}, {{2, false}, .5f}}},
    {'2', {{{5, true}, .1f}, {{4, true}, .5f}, {{1, true}, .4f}, {{0, false}, .3f}, {{2, false}, .7f}}},
    {'3', {{{5, true}, .1f}, {{4, true}, .1f}, {{1, true}, .8f}, {{0, false}, .3f}, {{2, false}, .7f}}},
    {'4', {{{5, true}, .7f}, {{1, true}, .3f}, {{0, false}, .7f}, {{2, false}, .3f}}},
};

// The generator walks by ascending weight, equal weights in the order added:
// the same order a stable sort of the written rows gives.
template <typename Value, typename Row, typename Key>
std::vector<std::pair<float, Value>> Ordered(const std::vector<Row>& rows, Key key) {
    // Turns each row into weight and value, then sorts by weight while keeping the written order
    // among ties. Attack table '4' becomes (.05, 3), (.05, 4), (.4, 0), (.5, 1).
    std::vector<std::pair<float, Value>> out;
    for (const Row& row : rows) out.emplace_back(row.second, key(row.first));
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}
// Copies a generator table in its own order, so comparing the copy with Ordered checks the order
// as well as the contents.
template <typename Value, typename Map>
std::vector<std::pair<float, Value>> AsVector(const Map& table) {
    std::vector<std::pair<float, Value>> out;
    for (const auto& [weight, value] : table) out.emplace_back(weight, static_cast<Value>(value));
    return out;
}

// The caller owns what GetEquipment returns, as the deletes in the error tests show; the
// unique_ptr takes that ownership over.
std::unique_ptr<Equipment> Make(int id) {
    Item* item = ItemFactory::GetInstance()->GetEquipment(Equipment::Position0, id);
    auto* piece = dynamic_cast<Equipment*>(item);
    EXPECT_NE(piece, nullptr);
    return std::unique_ptr<Equipment>(piece);
}

class ItemFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameController::getInstance()->GetRandomGenerator()->seed(12345u);
        CRandom::Srand(777u);
    }
    // The target of the test attacks that run the pieces' hooks.
    Entity m_target;
};

TEST_F(ItemFactoryTest, TheIdTableHoldsTwelveIdsAtPositionZeroOnly) {
    ItemFactory* factory = ItemFactory::GetInstance();
    const std::map<ItemFactory::ItemRarity, std::vector<int>> expected{
        {ItemFactory::Common, {1, 2, 3, 4}},
        {ItemFactory::Uncommon, {101, 102, 103, 104}},
        {ItemFactory::Rare, {1001, 1101, 1201, 1301}},
    };
    // Only position 0 has ids, four for each rarity; every other position must give an empty list.
    for (int p = 0; p < Equipment::PositionCount; ++p)
        for (auto [rarity, ids] : expected)
            EXPECT_EQ(factory->GetEquipmentIds(static_cast<Equipment::EquipmentPosition>(p), rarity),
                      p == 0 ? ids : std::vector<int>{})
                << "position " << p << " rarity " << rarity;
    for (const IdCase& c : Cases()) EXPECT_TRUE(ItemFactory::IsEquipmentId(c.id)) << c.id;
}

TEST_F(ItemFactoryTest, AnUnknownIdIsAnErrorNamingIt) {
    ItemFactory* factory = ItemFactory::GetInstance();
    // Each id lies next to a real one or below 1, and the error names it, as in "Invalid ItemId
    // 105 given.".
    for (int id : {0, 5, 100, 105, 1002, 1401, -1}) {
        EXPECT_FALSE(ItemFactory::IsEquipmentId(id));
        try {
            delete factory->GetEquipment(Equipment::Position0, id);
            ADD_FAILURE() << "no error for " << id;
        } catch (const GenericException& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid ItemId " + std::to_string(id) + " given.");
        }
        // A piece made directly with an unknown id can exist, but restoring its extras fails the
        // same way.
        Equipment loaded(id, Equipment::Position0);
        EXPECT_THROW(factory->RestoreExtras(&loaded), GenericException) << id;
    }
    // No kind of item but equipment exists.
    try {
        // Item type 0 with the valid equipment id 1 still gives the error that names the id.
        delete factory->GetItem(static_cast<Item::ItemType>(0), 1);
        ADD_FAILURE();
    } catch (const GenericException& e) {
        EXPECT_EQ(std::string(e.what()), "Invalid ItemId 1 given.");
    }
}

TEST_F(ItemFactoryTest, APickFromAnEmptyIdListIsAnErrorAfterItsDraw) {
    ItemFactory* factory = ItemFactory::GetInstance();
    struct Case {
        const char* name;
        std::function<Item*()> pick;
        // Exactly one CRandom draw happens before the pick finds its list empty and throws.
        std::uint64_t draws;
    } cases[] = {
        {"position 1", [&] { return factory->GetRandomEquipment(Equipment::Position1, ItemFactory::Common); }, 1},
        {"position 4", [&] { return factory->GetRandomEquipment(Equipment::Position4, ItemFactory::Rare); }, 1},
        {"rarity 3", [&] { return factory->GetRandomEquipment(Equipment::Position0, ItemFactory::ItemRarity(3)); }, 1},
        {"item type 0", [&] { return factory->GetRandomItem(Item::ItemType(0), ItemFactory::Common); }, 1},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = CRandom::GetDrawCount();
        EXPECT_THROW(delete c.pick(), GenericException) << c.name;
        EXPECT_EQ(CRandom::GetDrawCount() - before, c.draws) << c.name;
    }
    // The position draw comes first: rand() % 5 other than 0 reaches an empty
    // list, 0 reaches the ids of position 0.
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        CRandom::Srand(seed);
        const int position = CRandom::Rand() % 5;
        CRandom::Srand(seed);
        if (position == 0) {
            std::unique_ptr<Item> item(factory->GetRandomItem(Item::EquipmentType, ItemFactory::Uncommon));
            EXPECT_EQ(item->GetItemId() / 100, 1) << seed;
        } else {
            EXPECT_THROW(delete factory->GetRandomEquipment(ItemFactory::Uncommon), GenericException) << seed;
        }
    }
}

TEST_F(ItemFactoryTest, ARandomPieceIsTheIdAtTheDrawModuloTheListLength) {
    ItemFactory* factory = ItemFactory::GetInstance();
    for (auto rarity : {ItemFactory::Common, ItemFactory::Uncommon, ItemFactory::Rare}) {
        const std::vector<int>& ids = factory->GetEquipmentIds(Equipment::Position0, rarity);
        std::set<int> seen;
        for (std::uint32_t seed = 1; seed <= 24; ++seed) {
            CRandom::Srand(seed);
            // Reseeding with the same seed makes r the very draw the factory makes, so the id must
            // be ids[r % 4]; for uncommon, a remainder of 2 gives 103.
            const int r = CRandom::Rand();
            CRandom::Srand(seed);
            std::unique_ptr<Item> item(factory->GetRandomEquipment(Equipment::Position0, rarity));
            EXPECT_EQ(item->GetItemId(), ids[r % 4]) << seed;
            EXPECT_EQ(item->GetItemType(), Item::EquipmentType);
            seen.insert(item->GetItemId());
        }
        // Over 24 seeds all four ids of each rarity must come up.
        EXPECT_EQ(seen.size(), 4u) << "every id of rarity " << rarity << " comes up";
    }
}

TEST_F(ItemFactoryTest, EveryIdGetsItsBuffsTablesSkillsAndExtras) {
    for (const IdCase& c : Cases()) {
        SCOPED_TRACE(c.id);
        std::map<Attribute, std::set<int>> valuesSeen;
        std::set<int> countsSeen;
        // Sixty rolls per id are enough to see the middle of each range and at least two skill
        // counts.
        for (int roll = 0; roll < 60; ++roll) {
            std::unique_ptr<Equipment> piece = Make(c.id);
            EXPECT_EQ(piece->GetItemId(), c.id);
            EXPECT_EQ(piece->GetItemType(), Item::EquipmentType);
            EXPECT_EQ(piece->GetEquipmentPosition(), Equipment::Position0);
            ASSERT_EQ(piece->GetAttributeBuffs().size(), c.buffs.size());
            for (auto [attribute, value] : piece->GetAttributeBuffs()) {
                ASSERT_TRUE(c.buffs.count(attribute)) << "attribute " << attribute;
                EXPECT_GE(value, c.buffs.at(attribute).min);
                EXPECT_LE(value, c.buffs.at(attribute).max);
                valuesSeen[attribute].insert(value);
            }
            EXPECT_FLOAT_EQ(piece->GetSkillStrength(), c.strength);
            const Equipment::SkillTable& skills = *piece->GetSkillsToLearn();
            const int n = static_cast<int>(skills.size());
            EXPECT_GE(n, c.skills.min);
            EXPECT_LE(n, c.skills.max);
            countsSeen.insert(n);
            // Lessons lie on consecutive levels starting at 2, one skill per level.
            int level = 2;
            for (const auto& [teachAt, skill] : skills) {
                EXPECT_EQ(teachAt, level++);
                ASSERT_NE(skill, nullptr);
                // Ids 2, 102 and 1101 use target tables '2', '5' and '7', and only their skills
                // may have a passive default target.
                if (skill->GetDefaultTarget() == BattleEnums::TargetPassive) {
                    EXPECT_TRUE(c.targets == '2' || c.targets == '5' || c.targets == '7') << "only 2, 102, 1101";
                }
            }
        }
        // Normal draws: both ends of a range are rare, the middle is common.
        for (auto [attribute, range] : c.buffs) {
            // Integer middle of the range: {6, 3} gives 4 and accepts 4 or 5, and {3, 0} gives 1
            // and accepts 1 or 2.
            const int mid = (range.max + range.min) / 2;
            EXPECT_TRUE(valuesSeen[attribute].count(mid) || valuesSeen[attribute].count(mid + 1)) << attribute;
        }
        EXPECT_GE(countsSeen.size(), 2u);

        std::unique_ptr<Equipment> piece = Make(c.id);
        SkillGenerator* generator = piece->GetSkillGenerator();
        auto targetKey = [](int v) { return static_cast<BattleEnums::Target>(v); };
        auto typeKey = [](int v) { return static_cast<AttackType>(v); };
        // The generator's tables must hold the written rows in its own walk order, which is
        // ascending weight with ties kept in written order.
        EXPECT_EQ((AsVector<BattleEnums::Target>(generator->GetTargets())),
                  (Ordered<BattleEnums::Target>(kTargets.at(c.targets), targetKey)));
        EXPECT_EQ((AsVector<AttackType>(generator->GetAttackTypes())),
                  (Ordered<AttackType>(kAttackTypes.at(c.attacks), typeKey)));
        // Effect rows are split by their flag and each side is compared with the generator's table
        // for that side.
        for (bool friendly : {true, false}) {
            Rows rows;
            for (const auto& [typeAndSide, weight] : kEffectTypes.at(c.effects))
                if (typeAndSide.second == friendly) rows.emplace_back(typeAndSide.first, weight);
            auto effectKey = [](int v) { return static_cast<BattleEnums::EffectType>(v); };
            EXPECT_EQ((AsVector<BattleEnums::EffectType>(generator->GetEffectTypes(friendly))),
                      (Ordered<BattleEnums::EffectType>(rows, effectKey)))
                << (friendly ? "friendly" : "hostile");
        }

        // The extras, seen through the hooks.
        EXPECT_EQ(piece->GetAttackFunctionCount(), static_cast<std::size_t>(c.attackFunctions));
        EXPECT_TRUE(piece->GetAttackTypes().empty()) << "added types come from functions, on one kind of attack";
        // Each hook runs on its own attack: id 1001 turns a 100 physical attack into 200 with Fire
        // added and leaves a magic attack alone.
        Attack physical(100, true, &m_target);
        piece->AttackEntity(&physical, nullptr);
        EXPECT_EQ(physical.GetDamage(), c.physicalDamage);
        EXPECT_EQ(*physical.GetAttackTypes(), c.physicalTypes);
        Attack magic(100, false, &m_target);
        piece->AttackEntity(&magic, nullptr);
        EXPECT_EQ(magic.GetDamage(), c.magicDamage);
        EXPECT_EQ(*magic.GetAttackTypes(), c.magicTypes);
        for (int t = 0; t < BattleEnums::AttackTypeCount; ++t)
            EXPECT_FLOAT_EQ(piece->GetTypeResistances().at(AttackType(t)), t == 1 ? c.fireResistance : 1.f) << t;
        Entity wearer;
        // The wearer starts at 50 of 100 HP, so one turn with 1201's healing ends at 52 and every
        // other id leaves 50.
        wearer.InitAllAttributes(100, 10, 5, 5, 5, 5, 5);
        wearer.SetHp(50);
        piece->OnTurn(&wearer);
        EXPECT_EQ(wearer.GetHp(), 50 + c.healPerTurn);
    }
}

TEST_F(ItemFactoryTest, TwoPiecesOfOneIdDifferInTheirRollsNotInTheirExtras) {
    for (const IdCase& c : Cases()) {
        std::unique_ptr<Equipment> a = Make(c.id), b = Make(c.id);
        std::vector<std::string> namesA, namesB;
        for (const auto& [level, skill] : *a->GetSkillsToLearn()) namesA.push_back(skill->GetName());
        for (const auto& [level, skill] : *b->GetSkillsToLearn()) namesB.push_back(skill->GetName());
        // Each id's rolls must differ in the buffs or in the skill names, while the hooks and
        // resistances from the id stay equal.
        EXPECT_TRUE(a->GetAttributeBuffs() != b->GetAttributeBuffs() || namesA != namesB) << c.id;
        EXPECT_EQ(a->GetAttackFunctionCount(), b->GetAttackFunctionCount());
        EXPECT_EQ(a->GetOnTurnFunctionCount(), b->GetOnTurnFunctionCount());
        EXPECT_EQ(a->GetTypeResistances(), b->GetTypeResistances());
    }
}

// The draws of one piece: buffs and then the skill count from the shared
// engine, the skills from the C-style generator; a random piece draws its
// one pick before all of them.
TEST_F(ItemFactoryTest, TheDrawsComeInTheirOrder) {
    GameController::RandomEngine& engine = *GameController::getInstance()->GetRandomGenerator();
    ItemFactory* factory = ItemFactory::GetInstance();
    auto Summary = [](Equipment& piece) {
        std::vector<std::string> out;
        for (auto [a, v] : piece.GetAttributeBuffs()) out.push_back(std::to_string(a) + ":" + std::to_string(v));
        for (const auto& [level, skill] : *piece.GetSkillsToLearn())
            out.push_back(std::to_string(level) + " " + skill->GetName() + " " + std::to_string(skill->GetManaUse()));
        return out;
    };
    for (std::uint32_t seed : {3u, 99u, 2024u}) {
        engine.seed(seed);
        CRandom::Srand(seed);
        // Replays the factory's pick: the same seed gives the same draw, which selects ids[r % 4]
        // from the rare list.
        const int r = CRandom::Rand();
        const int id = factory->GetEquipmentIds(Equipment::Position0, ItemFactory::Rare)[r % 4];
        std::unique_ptr<Equipment> direct = Make(id);

        // Reseeding both sources to the same values and letting the factory pick must give the
        // same buffs, skill names and mana use as making that id directly.
        engine.seed(seed);
        CRandom::Srand(seed);
        std::unique_ptr<Item> item(factory->GetRandomEquipment(Equipment::Position0, ItemFactory::Rare));
        auto* picked = dynamic_cast<Equipment*>(item.get());
        ASSERT_NE(picked, nullptr);
        EXPECT_EQ(Summary(*picked), Summary(*direct)) << seed;

        // Without skills the engine alone decides the buffs: the C generator's
        // state does not change them.
        engine.seed(seed);
        // Only the C generator gets another seed, yet the buffs and the skill count stay the same,
        // since both come from the engine.
        CRandom::Srand(seed + 1000);
        std::unique_ptr<Equipment> other = Make(id);
        EXPECT_EQ(other->GetAttributeBuffs(), direct->GetAttributeBuffs()) << seed;
        EXPECT_EQ(other->GetSkillsToLearn()->size(), direct->GetSkillsToLearn()->size()) << seed;
    }
}

// Golden pieces: what each id rolls from fixed seeds. A change here changes
// every shop and chest of the game.
TEST_F(ItemFactoryTest, GoldenPiecesForFixedSeeds) {
    struct Golden {
        int id;
        std::map<Attribute, int> buffs;
        int skills;
    };
    // Engine and C generator both seeded with the id.
    const std::vector<Golden> golden{
        {1, {{A(0), 2}, {A(2), 4}, {A(4), 0}, {A(6), 2}}, 2},
        {2, {{A(0), 4}, {A(4), 5}, {A(5), 4}}, 2},
        {3, {{A(0), 5}, {A(4), 1}, {A(5), 6}, {A(6), 4}}, 2},
        {4, {{A(1), 5}, {A(3), 4}, {A(5), 2}, {A(6), 1}}, 2},
        {101, {{A(0), 2}, {A(2), 6}, {A(4), 3}, {A(6), 4}}, 3},
        {102, {{A(0), 6}, {A(4), 6}, {A(5), 7}}, 3},
        {103, {{A(0), 6}, {A(4), 3}, {A(5), 8}, {A(6), 9}}, 4},
        {104, {{A(1), 9}, {A(3), 8}, {A(5), 5}, {A(6), 3}}, 4},
        {1001, {{A(0), 4}, {A(2), 6}, {A(4), 3}, {A(6), 4}}, 4},
        {1101, {{A(0), 8}, {A(4), 7}, {A(5), 7}}, 3},
        {1201, {{A(0), 8}, {A(4), 4}, {A(5), 5}, {A(6), 9}}, 4},
        {1301, {{A(1), 6}, {A(3), 7}, {A(5), 3}, {A(6), 3}}, 4},
    };
    ASSERT_EQ(golden.size(), Cases().size());
    for (const Golden& g : golden) {
        // Both sources are seeded with the id before each piece, so every golden row is
        // independent of the rows before it.
        GameController::getInstance()->GetRandomGenerator()->seed(static_cast<unsigned>(g.id));
        CRandom::Srand(static_cast<unsigned>(g.id));
        std::unique_ptr<Equipment> piece = Make(g.id);
        EXPECT_EQ(piece->GetAttributeBuffs(), g.buffs) << g.id;
        EXPECT_EQ(static_cast<int>(piece->GetSkillsToLearn()->size()), g.skills) << g.id;
    }
}

// What a save file does not keep comes back from the id; nothing is drawn
// and what the file keeps stays as loaded.
TEST_F(ItemFactoryTest, ALoadedPieceGetsItsExtrasBackOnce) {
    ItemFactory* factory = ItemFactory::GetInstance();
    GameController::RandomEngine& engine = *GameController::getInstance()->GetRandomGenerator();
    for (const IdCase& c : Cases()) {
        SCOPED_TRACE(c.id);
        // A default piece given only an id and a type, as a load would restore them.
        Equipment loaded;
        loaded.SetItemId(c.id);
        loaded.SetItemType(Item::EquipmentType);
        loaded.SetTypeResistance(BattleEnums::Fire, 0.5f);  // as stored, whatever the id says
        const std::uint64_t draws = CRandom::GetDrawCount();
        // A copy of the engine's state, compared after the calls to prove that no engine draw
        // happened.
        const GameController::RandomEngine engineBefore = engine;
        // Two calls on purpose: the second adds no hooks, so 1001 still has two attack functions
        // and not four, and 1201 has one on-turn function.
        factory->RestoreExtras(&loaded);
        factory->RestoreExtras(&loaded);
        EXPECT_EQ(CRandom::GetDrawCount(), draws);
        EXPECT_TRUE(engine == engineBefore);
        // The stored factor of 0.5 stays, even for ids whose extras set Fire to 1.3 or 2.
        EXPECT_FLOAT_EQ(loaded.GetTypeResistances().at(BattleEnums::Fire), 0.5f);
        EXPECT_EQ(loaded.GetAttackFunctionCount(), static_cast<std::size_t>(c.attackFunctions));
        EXPECT_EQ(loaded.GetOnTurnFunctionCount(), c.healPerTurn ? 1u : 0u);
        Attack physical(100, true, &m_target), magic(100, false, &m_target);
        loaded.AttackEntity(&physical, nullptr);
        loaded.AttackEntity(&magic, nullptr);
        EXPECT_EQ(physical.GetDamage(), c.physicalDamage);
        EXPECT_EQ(*physical.GetAttackTypes(), c.physicalTypes);
        EXPECT_EQ(magic.GetDamage(), c.magicDamage);
        EXPECT_EQ(*magic.GetAttackTypes(), c.magicTypes);
    }
}

}  // namespace
