// The records of the save game that need no window: the party and its heroes,
// the fills, and the checks every record makes of what it reads. Whole saves
// with scenes are in save_gl_test.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/ArchiveFile.h"
#include "core/Exceptions.h"
#include "core/FileOutcome.h"
#include "core/Localization.h"
#include "core/SaveArchive.h"
#include "game/GameController.h"
#include "game/SaveGame.h"
#include "map/MapFillDungeon.h"
#include "map/MapFillVillage.h"
#include "battle/BattleRules.h"
#include "battle/Skill.h"
#include "party/CharacterClass.h"
#include "party/ItemFactory.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "tests/BattleFakes.h"
#include "tests/ControllerReset.h"
#include "tests/PlainScene.h"
#include "tests/TestSupport.h"

namespace {

template <class T>
std::string Save(const T& value) {
    std::ostringstream out(std::ios::binary);
    {
        SaveArchive::Output ar(out);
        ar(value);
    }
    return out.str();
}

// Reads a whole record as a load does; false on any fault or trailing byte.
template <class T>
bool Load(const std::string& bytes, T& into) {
    try {
        SaveArchive::InputFile file(bytes);
        file.Archive()(into);
        return file.BytesLeft() == 0;
    } catch (const std::exception&) {
        return false;
    }
}

std::string Int32(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string UInt32(std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string Count(std::uint64_t v) { return std::string(reinterpret_cast<const char*>(&v), 8); }
std::string Float(float v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string Text(const std::string& s) { return Count(s.size()) + s; }

class SaveRecordTest : public testing::Test {
protected:
    void SetUp() override { GameController::getInstance(); }

    std::shared_ptr<PartyMember> Hero(const std::string& name, int hp, int level) {
        auto hero = std::make_shared<PartyMember>();
        hero->SetName(name);
        hero->InitAllAttributes(40, 12, 7, 5, 4, 3, 6);
        hero->SetHp(hp);
        hero->SetMp(9);
        hero->SetLevel(level);
        hero->SetExp(level * level * 10);
        hero->SetTeamId(0);
        hero->SetResistance(BattleEnums::Fire, 0.5f);
        hero->SetBattleSprite(TextureList::Rogue);
        return hero;
    }
    Party PartyOf(int money, std::vector<std::shared_ptr<PartyMember>> heroes) {
        Party party;
        party.SetMoney(money);
        for (auto& hero : heroes) party.GetAllPartyMembers()->push_back(hero);
        return party;
    }

    static std::string Words(const std::string& key, std::vector<std::string> words = {}) {
        return Localization::GetInstance()->GetLocalizationWithStrings(key, &words);
    }
    // A journey with 1 gold saved, or none saved yet, then 2 gold in play:
    // the bytes of the save a next Save is to replace ("" with none);
    // nullopt when the first save failed.
    static std::optional<std::string> SavedOrNot(bool earlierSave) {
        GameController* controller = GameController::getInstance();
        std::filesystem::remove_all("saves");
        std::filesystem::create_directories("saves");
        controller->getParty()->SetMoney(1);
        std::string old;
        if (earlierSave) {
            if (!controller->SaveToFile().IsDone()) return std::nullopt;
            old = test::ReadFile("saves/save.data");
        }
        controller->getParty()->SetMoney(2);
        return old;
    }

    test::ScratchDir scratch;
};

TEST_F(SaveRecordTest, PartyBytesFollowTheRecordLayout) {
    auto hero = Hero("Ann", 33, 2);
    hero->SetUseHpInsteadOfMp(true);
    Party party = PartyOf(250, {hero});
    const std::string bytes = Save(party);
    const std::string attributes = Count(7) + Int32(0) + Int32(40) + Int32(1) + Int32(12) + Int32(2) + Int32(7) +
                                   Int32(3) + Int32(5) + Int32(4) + Int32(4) + Int32(5) + Int32(3) + Int32(6) + Int32(6);
    std::string resistances = Count(5);
    for (int t = 0; t < 5; ++t) resistances += Int32(t) + Float(t == BattleEnums::Fire ? 0.5f : 1.f);
    std::string positions = Count(5);
    for (int p = 0; p < 5; ++p) positions += Int32(p) + UInt32(0);  // null: class mark 0 alone
    const std::string expected = std::string("\x01", 1) + UInt32(0) + Int32(250) + Count(1) +
                                 UInt32(0x40000000u) + UInt32(0x80000001u) + UInt32(1) + Text("Ann") + Int32(33) +
                                 Int32(9) + Int32(2) + Int32(40) + Int32(0) + attributes + resistances + Count(0) +
                                 positions + Int32(0) + Int32(TextureList::Rogue) + std::string("\x01", 1) + Count(0);
    EXPECT_EQ(bytes, expected);
}

TEST_F(SaveRecordTest, SaveLoadSaveGivesTheSameBytes) {
    auto first = Hero("Ann", 33, 2);
    auto second = Hero("Bertram", 12, 5);
    second->SetUseHpInsteadOfMp(true);
    Party party = PartyOf(1234, {first, second});
    const std::string bytes = Save(party);
    Party loaded;
    ASSERT_TRUE(Load(bytes, loaded));
    EXPECT_EQ(Save(loaded), bytes);
    ASSERT_EQ(loaded.GetAllPartyMembers()->size(), 2u);
    PartyMember* hero = loaded.GetAllPartyMembers()->at(1).get();
    EXPECT_EQ(hero->GetName(), "Bertram");
    EXPECT_EQ(hero->GetHp(), 12);
    EXPECT_EQ(hero->GetLevel(), 5);
    EXPECT_EQ(hero->GetExp(), 250);
    EXPECT_TRUE(hero->GetUseHpInsteadOfMp());
    EXPECT_FLOAT_EQ(loaded.GetAllPartyMembers()->at(0)->GetBaseResistance(BattleEnums::Fire), 0.5f);
    EXPECT_EQ(loaded.GetMoney(), 1234);
    for (int p = 0; p < Equipment::PositionCount; ++p)
        EXPECT_EQ(hero->GetEquipment(static_cast<Equipment::EquipmentPosition>(p)), nullptr);
}

TEST_F(SaveRecordTest, ActiveGroupIsTheFirstThreeMembers) {
    for (int members : {1, 3, 4}) {
        SCOPED_TRACE(members);
        std::vector<std::shared_ptr<PartyMember>> heroes;
        for (int i = 0; i < members; ++i) heroes.push_back(Hero("Hero" + std::to_string(i), 10 + i, 1));
        Party loaded;
        ASSERT_TRUE(Load(Save(PartyOf(5, heroes)), loaded));
        loaded.RebuildActiveParty();
        const auto& active = *loaded.GetActivePartyMembers();
        ASSERT_EQ(active.size(), static_cast<std::size_t>(std::min(members, 3)));
        for (std::size_t i = 0; i < active.size(); ++i) EXPECT_EQ(active[i], loaded.GetAllPartyMembers()->at(i));
        EXPECT_TRUE(loaded.GetDeadPartyMembers()->empty());
    }
}

TEST_F(SaveRecordTest, HeroOfClassVersionZeroPaysWithMana) {
    // Version 0 has no last field.
    std::string positions = Count(0);
    const std::string file = std::string("\x01", 1) + UInt32(0) + Int32(10) + Count(1) + UInt32(0x40000000u) +
                             UInt32(0x80000001u) + UInt32(0) + Text("Old") + Int32(20) + Int32(3) + Int32(4) +
                             Int32(160) + Int32(2) + Count(1) + Int32(0) + Int32(30) + Count(0) + Count(0) + positions +
                             Int32(0) + Int32(TextureList::Rogue) + Count(0);
    Party loaded;
    ASSERT_TRUE(Load(file, loaded));
    PartyMember* hero = loaded.GetAllPartyMembers()->at(0).get();
    EXPECT_EQ(hero->GetName(), "Old");
    EXPECT_EQ(hero->GetLevel(), 4);
    EXPECT_EQ(hero->GetBaseAttribute(BattleEnums::MaxHp), 30);
    EXPECT_FALSE(hero->GetUseHpInsteadOfMp());
}

// One field of a valid one-hero file replaced at its offset: every value the
// game never writes fails the read.
TEST_F(SaveRecordTest, ValuesTheGameNeverWritesAreRefused) {
    Party party = PartyOf(250, {Hero("Ann", 33, 2)});
    const std::string valid = Save(party);
    const std::size_t money = 5, member = 21 + 4 + 4 + 8 + 3;  // after the version and the name
    const std::size_t hp = member, mp = member + 4, level = member + 8, exp = member + 12, klass = member + 16;
    const std::size_t firstAttribute = klass + 4 + 8, firstResistance = firstAttribute + 7 * 8 + 8;
    const std::size_t firstResistanceValue = firstResistance + 4;
    const std::size_t firstPosition = firstResistance + 5 * 8 + 8 + 8;
    const std::size_t team = firstPosition + 5 * 8, sprite = team + 4, useHp = sprite + 4;
    struct Case {
        const char* what;
        std::size_t offset;
        std::string bytes;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"negative money", money, Int32(-1)},
        {"null hero", 17, UInt32(0)},
        {"dead hero", hp, Int32(0)},
        {"negative mana", mp, Int32(-3)},
        {"level 0", level, Int32(0)},
        {"negative experience", exp, Int32(-1)},
        {"class 7", klass, Int32(7)},
        {"class -1", klass, Int32(-1)},
        {"attribute 7", firstAttribute, Int32(7)},
        {"attack type 5", firstResistance, Int32(5)},
        {"resistance not a number", firstResistanceValue, Float(nan)},
        {"position 5", firstPosition, Int32(5)},
        {"enemy team", team, Int32(1)},
        {"texture 37", sprite, Int32(37)},
        {"bool 2", useHp, std::string("\x02", 1)},
        {"huge member count", 9, Count(std::uint64_t{1} << 60)},
    };
    ASSERT_EQ(valid.substr(firstPosition, 4), Int32(0)) << "offsets";
    ASSERT_EQ(valid.substr(sprite, 4), Int32(TextureList::Rogue)) << "offsets";
    Party loaded;
    ASSERT_TRUE(Load(valid, loaded));
    EXPECT_FALSE(Load(valid.substr(0, 9) + Count(0) + Count(0), loaded)) << "a party without heroes";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string damaged = valid;
        damaged.replace(c.offset, c.bytes.size(), c.bytes);
        Party into;
        EXPECT_FALSE(Load(damaged, into));
    }
}

TEST_F(SaveRecordTest, HeroListedTwiceIsRefused) {
    auto hero = Hero("Ann", 33, 2);
    Party party = PartyOf(1, {hero, hero});
    Party loaded;
    EXPECT_FALSE(Load(Save(party), loaded));
}

TEST_F(SaveRecordTest, EveryTruncationOfAPartyFails) {
    Party party = PartyOf(77, {Hero("Ann", 33, 2), Hero("Bo", 3, 1)});
    const std::string valid = Save(party);
    for (std::size_t length = 0; length < valid.size(); ++length) {
        Party loaded;
        EXPECT_FALSE(Load(valid.substr(0, length), loaded)) << "length " << length;
    }
}

// The fills keep exactly their stored lists; wrong list counts and values
// out of range are refused.
TEST_F(SaveRecordTest, FillsKeepTheirStoredLists) {
    MapFillDungeon2 fill;
    fill.InitItemChances(true);
    auto lists = fill.GetItemLists();
    lists[2].push_back(FillItem(1234, 7, 1, 4, FillItem::Passable, FillItem::SizeAC, FillItem::NearWalls));
    fill.SetItemLists(lists);
    const std::string bytes = Save(fill);
    MapFillDungeon2 loaded;
    ASSERT_TRUE(Load(bytes, loaded));
    EXPECT_EQ(Save(loaded), bytes);
    const FillItem& item = loaded.GetItemLists()[2].back();
    EXPECT_EQ(item.GetTileId(), 1234);
    EXPECT_EQ(item.GetChance(), 7);
    EXPECT_EQ(item.GetOnType(), 1);
    EXPECT_EQ(item.GetNewType(), 4);
    EXPECT_EQ(item.GetType(), FillItem::Passable);
    EXPECT_EQ(item.GetSize(), FillItem::SizeAC);
    EXPECT_EQ(item.GetRestriction(), FillItem::NearWalls);

    // Four lists in a dungeon fill, nine in the village's.
    MapFillVillage village;
    EXPECT_FALSE(Load(bytes, village));

    // Fill item fields, from the end of the last item backwards.
    const std::size_t last = bytes.size() - 28;
    struct Case {
        const char* what;
        std::size_t offset;
        std::int32_t value;
    };
    for (const Case& c : {Case{"tile id", 0, -1}, Case{"chance", 4, -5}, Case{"type left", 8, 300},
                          Case{"type needed", 12, -1}, Case{"size", 16, 6}, Case{"type", 20, 3},
                          Case{"restriction", 24, 3}}) {
        SCOPED_TRACE(c.what);
        std::string damaged = bytes;
        damaged.replace(last + c.offset, 4, Int32(c.value));
        MapFillDungeon2 into;
        EXPECT_FALSE(Load(damaged, into));
    }
}

// Heroes of real classes with their class passives and skills, and a piece
// worn by the first that the item stacks list too.
class SaveSharingTest : public SaveRecordTest {
protected:
    std::shared_ptr<PartyMember> ClassHero(CharacterClass::CharacterClassEnum type) {
        std::shared_ptr<PartyMember> hero(CharacterClass::GetCharacterClass(type)->GetNewPartyMember());
        hero->SetTeamId(0);
        hero->GetStartingSkills(3);
        return hero;
    }
    std::shared_ptr<Equipment> Piece(int id) {
        return std::shared_ptr<Equipment>(
            static_cast<Equipment*>(ItemFactory::GetInstance()->GetEquipment(Equipment::Position0, id)));
    }
};

TEST_F(SaveSharingTest, SharedPieceIsOneObjectWornByTheSameHero) {
    auto first = ClassHero(CharacterClass::Mage);
    auto second = ClassHero(CharacterClass::Vampire);
    Party party = PartyOf(10, {first, second});
    auto worn = Piece(1);
    party.AddItem(worn);
    party.AddItem(Piece(1201));
    second->SetEquipment(Equipment::Position0, worn);
    worn->AddExp(second, 15);
    const std::size_t extras = worn->GetAttackFunctionCount() + worn->GetOnTurnFunctionCount();

    const std::string bytes = Save(party);
    Party loaded;
    ASSERT_TRUE(Load(bytes, loaded));
    EXPECT_EQ(Save(loaded), bytes) << "save, load, save";
    auto hero = loaded.GetAllPartyMembers()->at(1);
    auto piece = hero->GetEquipment(Equipment::Position0);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(std::static_pointer_cast<Item>(piece), loaded.GetItems()->at(0).second) << "one object, two owners";
    EXPECT_EQ(piece->GetEquipTarget(), hero);
    ASSERT_EQ(piece->GetExpByWearer().size(), 1u);
    EXPECT_EQ(piece->GetExpByWearer().begin()->first.lock(), hero) << "the wearer table names the party's hero";
    EXPECT_EQ(piece->GetEquipmentExp(hero), worn->GetEquipmentExp(second));
    EXPECT_EQ(piece->GetAttackFunctionCount() + piece->GetOnTurnFunctionCount(), extras) << "extras back";
    EXPECT_TRUE(hero->HasPassiveEffect(piece.get()));
    // Skills come back once each, made again from the catalogue.
    for (std::size_t h = 0; h < 2; ++h) {
        auto& before = *party.GetAllPartyMembers()->at(h)->GetSkillList();
        auto& after = *loaded.GetAllPartyMembers()->at(h)->GetSkillList();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i]->GetEffectIds(), before[i]->GetEffectIds());
            EXPECT_EQ(after[i]->GetManaUse(), before[i]->GetManaUse());
            EXPECT_EQ(after[i]->GetSkillType(), before[i]->GetSkillType());
            EXPECT_EQ(after[i]->GetName(), before[i]->GetName());
        }
    }
    EXPECT_EQ(loaded.GetAllPartyMembers()->at(1)->GetUseHpInsteadOfMp(), second->GetUseHpInsteadOfMp());
    EXPECT_EQ(loaded.GetAllPartyMembers()->at(0)->GetClass(), CharacterClass::GetCharacterClass(CharacterClass::Mage));
}

// The wearer tables as the file has always had them: a count, then each hero
// (written in full where he first occurs) with his value, heroes in the
// order of their addresses; levels first, then experience.
TEST_F(SaveSharingTest, WearerTablesKeepTheirLayout) {
    auto first = Hero("Ann", 30, 2);
    auto second = Hero("Bertram", 20, 3);
    auto piece = std::make_shared<Equipment>(1, Equipment::Position0);
    piece->SetWearerRecord(first, 2, 25);
    piece->SetWearerRecord(second, 4, 300);

    const std::map<std::shared_ptr<PartyMember>, std::int32_t> levels{{first, 2}, {second, 4}};
    const std::map<std::shared_ptr<PartyMember>, std::int32_t> experience{{first, 25}, {second, 300}};
    std::ostringstream out(std::ios::binary);
    {
        SaveArchive::Output ar(out);
        for (const auto* table : {&levels, &experience}) {
            cereal::size_type count = table->size();
            ar(cereal::make_size_tag(count));
            for (const auto& entry : *table) ar(entry.first, entry.second);
        }
    }
    // Past the archive's own first byte, the tables end the piece's record.
    const std::string tables = out.str().substr(1);
    const std::string bytes = Save(*piece);
    ASSERT_GT(bytes.size(), tables.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tables.size()), tables);
}

// The controller's own party in play: heroes of real classes join it, wear
// and earn on pieces, and fight battles to the rules (heroes strike the
// first living enemy, enemies act by their behaviours) that the party wins.
class PlayedPartyTest : public SaveSharingTest {
protected:
    void SetUp() override {
        SaveSharingTest::SetUp();
        m_controller = GameController::getInstance();
        test::StartAtPlainMainMenu(m_controller);
    }
    void TearDown() override {
        test::ClearScenesAndParty(m_controller);
    }
    void CloseAll() {
        test::CloseAllScenes(m_controller);
    }
    Party* party() { return m_controller->getParty(); }

    std::shared_ptr<PartyMember> Join(CharacterClass::CharacterClassEnum type, const std::string& name) {
        auto hero = ClassHero(type);
        hero->SetName(name);
        party()->AddPartyMember(hero);
        return hero;
    }
    std::shared_ptr<Equipment> WearNew(const std::shared_ptr<PartyMember>& hero, int id) {
        auto piece = std::dynamic_pointer_cast<Equipment>(party()->AddItem(Piece(id)));
        hero->SetEquipment(Equipment::Position0, piece);
        return piece;
    }

    void Win(const std::vector<Entity*>& enemies) {
        auto* battle = new test::RulesBattleScene();
        for (Entity* enemy : enemies) battle->AddEnemy(enemy);
        m_controller->LoadSceneManager(battle);
        BattleRules& rules = battle->Rules();
        for (int turn = 0; turn < 500 && !rules.IsFinished(); ++turn) {
            Entity* actor = rules.CalculateNext();
            ASSERT_NE(actor, nullptr);
            if (actor->GetControllType() == 1) {
                rules.UseOnTarget(std::make_unique<BattleRules::TargetAction>([&rules, actor](BattleEnums::Target, Entity* target) {
                                      actor->AttackEntity(target);
                                      rules.TurnIsFinished();
                                  }),
                                  BattleEnums::TargetEnemy, actor);
                rules.AcceptTarget();
            } else {
                actor->CalculateMove(battle);
            }
            rules.CheckBattleEnd();
        }
        ASSERT_TRUE(rules.IsFinished());
        ASSERT_FALSE(party()->GetActivePartyMembers()->empty()) << "the party won";
        m_controller->CloseActiveSceneManger();
    }

    GameController* m_controller = nullptr;
};

// A hero who fell keeps his records in the pieces he wore while anything
// holds him (the party's dead list does); the save writes him in full, with
// no hit points, inside the piece. Loading reads him (so such files load) and
// lets him go: nothing holds him there any more.
TEST_F(PlayedPartyTest, DeadWearerIsReadInsideThePieceAndLetGo) {
    auto fallen = Join(CharacterClass::Thief, "Gone");
    auto survivor = Join(CharacterClass::Paladin, "Stays");
    auto piece = WearNew(fallen, 1);
    Win({test::MakeFoe(3)});
    ASSERT_EQ(piece->GetExpByWearer().count(fallen), 1u) << "he earned on the piece";
    Win({test::MakeFoe(0, fallen.get())});
    ASSERT_EQ(fallen->GetHp(), 0);
    ASSERT_EQ(party()->GetAllPartyMembers()->size(), 1u);
    ASSERT_EQ(party()->GetDeadPartyMembers()->size(), 1u) << "moved to the dead by the party";
    ASSERT_EQ(piece->GetEquipTarget(), fallen) << "he fell wearing it";

    const std::string bytes = Save(*party());
    EXPECT_NE(bytes.find(Text("Gone")), std::string::npos) << "the fallen hero is written inside the piece";
    Party loaded;
    ASSERT_TRUE(Load(bytes, loaded));
    ASSERT_EQ(loaded.GetAllPartyMembers()->size(), 1u);
    EXPECT_EQ(loaded.GetAllPartyMembers()->front()->GetName(), survivor->GetName());
    auto loadedPiece = std::dynamic_pointer_cast<Equipment>(loaded.GetItems()->at(0).second);
    ASSERT_NE(loadedPiece, nullptr);
    EXPECT_FALSE(loadedPiece->IsEquipped());
    for (const auto& entry : loadedPiece->GetExpByWearer()) EXPECT_TRUE(entry.first.expired());
    const std::string again = Save(loaded);
    EXPECT_EQ(again.find(Text("Gone")), std::string::npos) << "a hero nothing holds is not written again";
    Party reloaded;
    EXPECT_TRUE(Load(again, reloaded));
}

TEST_F(SaveSharingTest, UnknownEffectIdOrItemIdFailsTheWholeRead) {
    auto hero = ClassHero(CharacterClass::Mage);
    Party party = PartyOf(10, {hero});
    party.AddItem(Piece(101));
    const std::string valid = Save(party);
    Party loaded;
    ASSERT_TRUE(Load(valid, loaded));
    const int id = hero->GetSkillList()->back()->GetEffectIds().at(0);
    const std::string pattern = Count(hero->GetSkillList()->back()->GetEffectIds().size()) + Int32(id);
    std::size_t at = valid.find(pattern);
    ASSERT_NE(at, std::string::npos);
    std::string badEffect = valid;
    badEffect.replace(at + 8, 4, Int32(987654));
    EXPECT_FALSE(Load(badEffect, loaded));
    // The piece's id follows its Item class version.
    at = valid.rfind(Int32(101));
    ASSERT_NE(at, std::string::npos);
    std::string badItem = valid;
    badItem.replace(at, 4, Int32(555555));
    EXPECT_FALSE(Load(badItem, loaded));
}

// An object number that names an object of another class is refused, never
// used as that class.
TEST_F(SaveSharingTest, ObjectOfAnotherKindIsRefused) {
    auto hero = ClassHero(CharacterClass::Paladin);
    auto piece = Piece(1);
    hero->SetEquipment(Equipment::Position0, piece);
    Party party = PartyOf(1, {hero});
    party.AddItem(piece);
    const std::string valid = Save(party);
    // The stack refers to the worn piece by number; name it the hero's.
    std::uint32_t last = 0;
    std::memcpy(&last, valid.data() + valid.size() - 4, 4);
    ASSERT_EQ(last & 0x80000000u, 0u) << "a reference, not a first record";
    ASSERT_GT(last, 1u);
    std::string damaged = valid;
    damaged.replace(valid.size() - 4, 4, UInt32(1));
    Party loaded;
    ASSERT_TRUE(Load(valid, loaded));
    EXPECT_FALSE(Load(damaged, loaded));
}

// The controller: an emptied or oversized file is offered but fails, and
// nothing changes.
TEST_F(SaveRecordTest, EmptiedOrOversizedFileChangesNothing) {
    GameController* controller = GameController::getInstance();
    controller->LoadSceneManager(new test::PlainScene(SceneManager::MainMenu));
    controller->getParty()->GetAllPartyMembers()->push_back(Hero("Kept", 5, 1));
    controller->getParty()->SetMoney(42);
    const Party::MemberList members = *controller->getParty()->GetAllPartyMembers();
    for (const std::string& bytes : {std::string(), std::string(SaveArchive::MaxFileSize + 1, '\1')}) {
        test::WriteFile("saves/save.data", bytes);
        EXPECT_TRUE(controller->LoadAvailable());
        EXPECT_FALSE(controller->LoadFromFile());
        EXPECT_EQ(*controller->getParty()->GetAllPartyMembers(), members);
        EXPECT_EQ(controller->getParty()->GetMoney(), 42);
        EXPECT_EQ(controller->GetSceneCount(), 1u);
        EXPECT_FALSE(controller->IsLoadedFromSave());
    }
    std::filesystem::remove("saves/save.data");
    EXPECT_FALSE(controller->LoadAvailable());
    EXPECT_FALSE(controller->LoadFromFile());
}

}  // namespace

namespace {

// --- How a file reaches the disk --------------------------------------------

namespace fs = std::filesystem;

// The system calls of the writes, each one logged and then made, unless a
// test's `before` hook fails it first (its errno then stands).
class WatchedCalls {
public:
    WatchedCalls() {
        const SaveArchive::FileCalls& real = SaveArchive::SystemFileCalls();
        // The looks at a path or an open file are the system's, unwatched.
        m_calls = real;
        m_calls.open = [this, &real](const char* path, int flags, unsigned mode) {
            if (Before("open " + std::string(path))) return -1;
            const int fd = real.open(path, flags, mode);
            if (fd >= 0) m_names[fd] = path;
            Log("open " + std::string(path));
            return fd;
        };
        m_calls.write = [this, &real](int fd, const char* bytes, std::size_t size) -> long {
            if (Before("write " + m_names[fd])) return -1;
            // Several writes of one file log once.
            if (m_log.empty() || m_log.back() != "write " + m_names[fd]) Log("write " + m_names[fd]);
            return real.write(fd, bytes, size);
        };
        m_calls.read = [this, &real](int fd, char* bytes, std::size_t size) -> long {
            if (Before("read " + m_names[fd])) return -1;
            if (m_log.empty() || m_log.back() != "read " + m_names[fd]) Log("read " + m_names[fd]);
            return real.read(fd, bytes, size);
        };
        m_calls.sync = [this, &real](int fd) {
            if (Before("sync " + m_names[fd])) return -1;
            Log("sync " + m_names[fd]);
            return real.sync(fd);
        };
        m_calls.close = [this, &real](int fd) {
            const std::string name = m_names[fd];
            Log("close " + name);
            // Closed all the same, as a close that fails does.
            const int result = real.close(fd);
            return Before("close " + name) ? -1 : result;
        };
        m_calls.rename = [this, &real](const char* from, const char* to) {
            if (Before("rename " + std::string(from))) return -1;
            Log("rename " + std::string(from) + " " + to);
            return real.rename(from, to);
        };
        m_calls.unlink = [this, &real](const char* path) {
            Log("unlink " + std::string(path));
            return real.unlink(path);
        };
        SaveArchive::SetFileCalls(&m_calls);
    }
    ~WatchedCalls() { SaveArchive::SetFileCalls(nullptr); }
    WatchedCalls(const WatchedCalls&) = delete;
    WatchedCalls& operator=(const WatchedCalls&) = delete;

    // Runs before each call with its log line; true fails the call (the hook
    // sets errno).
    std::function<bool(const std::string&)> before;
    const std::vector<std::string>& Calls() const { return m_log; }

private:
    bool Before(const std::string& call) { return before && before(call); }
    void Log(const std::string& call) { m_log.push_back(call); }

    SaveArchive::FileCalls m_calls;
    std::map<int, std::string> m_names;
    std::vector<std::string> m_log;
};

void WriteNumber(const std::string& path, std::int32_t number) {
    SaveArchive::WriteFileAtomically(path, [number](SaveArchive::Output& ar) { ar(number); });
}

std::string NumberFile(std::int32_t number) { return std::string(1, '\x01') + Int32(number); }

// The save and the progress file reach the disk in this order: the bytes,
// their flush, the new name, the folder's flush. A power cut at any moment
// then leaves the old file or the whole new one under the name.
TEST_F(SaveRecordTest, TheDataReachesTheDiskBeforeItsNameAndTheNameBeforeTheSaveIsDone) {
    GameController* controller = GameController::getInstance();
    const struct {
        const char* name;
        std::string path;
        std::function<void()> write;
    } cases[] = {
        {"save", "saves/save.data", [&] { controller->SaveToFile(); }},
        {"progress", "saves/progress.data", [&] { controller->GetPersistentProgress()->AddStartMoney(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories("saves");
        WatchedCalls calls;
        c.write();
        const std::string temp = c.path + ".tmp";
        const std::vector<std::string> expected = {
            "open " + temp, "write " + temp, "sync " + temp,      "close " + temp, "rename " + temp + " " + c.path,
            "open saves",   "sync saves",    "close saves",
        };
        EXPECT_EQ(calls.Calls(), expected);
        EXPECT_FALSE(controller->IsProgressUnsaved());
        EXPECT_TRUE(fs::is_regular_file(c.path));
    }
}

// A flush the disk refuses is a failed write like any other: the old file
// stays and the temporary file goes. Once the new name is in place only the
// folder's flush can fail, and then the old file is no longer there. A disk
// that has no flush at all, for the file or for the folder, takes the new
// file all the same, not confirmed.
TEST_F(SaveRecordTest, AFlushTheDiskRefusesIsAFailedWriteUnlessItHasNone) {
    const struct {
        const char* name;
        const char* failing;
        int error;
        const char* path;
        bool leftOld;
        const char* key;
    } cases[] = {
        {"file's flush", "sync saves/x.data.tmp", EIO, "saves/x.data.tmp", true, "file.write_error.disk_error"},
        {"file's flush, no space", "sync saves/x.data.tmp", ENOSPC, "saves/x.data.tmp", true,
         "file.write_error.disk_full"},
        {"a write, no space", "write saves/x.data.tmp", ENOSPC, "saves/x.data.tmp", true, "file.write_error.disk_full"},
        {"the new name", "rename saves/x.data.tmp", EIO, "saves/x.data", true, "file.write_error.disk_error"},
        {"folder's flush", "sync saves", EIO, "saves", false, "file.write_error.disk_error"},
        {"file's flush, none", "sync saves/x.data.tmp", EINVAL, "saves/x.data", false, "file.write_error.no_flush"},
        {"file's flush, not there", "sync saves/x.data.tmp", ENOSYS, "saves/x.data", false,
         "file.write_error.no_flush"},
        {"file's flush, not supported", "sync saves/x.data.tmp", EOPNOTSUPP, "saves/x.data", false,
         "file.write_error.no_flush"},
        {"file's flush, read-only", "sync saves/x.data.tmp", EROFS, "saves/x.data", false,
         "file.write_error.no_flush"},
        {"folder's flush, none", "sync saves", EINVAL, "saves", false, "file.write_error.no_flush"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteNumber("saves/x.data", 1);
        WatchedCalls calls;
        calls.before = [&](const std::string& call) {
            if (call != c.failing) return false;
            errno = c.error;
            return true;
        };
        try {
            WriteNumber("saves/x.data", 2);
            ADD_FAILURE() << "the write reported success";
        } catch (const SaveArchive::WriteError& error) {
            EXPECT_EQ(error.Path(), c.path);
            EXPECT_EQ(error.Error(), c.error);
            EXPECT_EQ(SaveArchive::LeftOldFile(error), c.leftOld);
            EXPECT_STREQ(SaveArchive::WriteErrorKey(error), c.key);
        }
        EXPECT_EQ(test::ReadFile("saves/x.data"), NumberFile(c.leftOld ? 1 : 2));
        EXPECT_FALSE(fs::exists(fs::symlink_status("saves/x.data.tmp")));
    }
}

// Every error that each step of a write can meet, made by that step's call,
// with the box the game menu's Save then shows, over a last save and with
// none yet. Before the new file takes the save's name the journey is not
// saved, the words say why (a full disk, too many files open, a folder in
// the way), and they say the last save is kept exactly when there is one;
// after it only the folder's opening and flush remain, the journey is saved,
// and the words say why the disk has not confirmed it, never that the file
// could not be written. A file's flush the disk has none of puts the file
// in place as well; one that fails (a disk error, a full disk) does not.
// The box names the player's file, never the temporary file, which no
// failure leaves on the disk, unless what stands at the temporary name is
// in the way (a folder, a link, something that keeps taking the name); the
// log names the call's own path.
TEST_F(SaveRecordTest, EveryErrorOfEveryStepOfAWriteIsToldAsItHappened) {
    GameController* controller = GameController::getInstance();
    struct Step {
        const char* call;
        const char* path;
        bool inPlace;
        std::vector<std::pair<int, const char*>> errors;
    };
    const char* const temp = "saves/save.data.tmp";
    const char* const save = "saves/save.data";
    const Step steps[] = {
        {"open saves/save.data.tmp", save, false,
         {{EACCES, "not_allowed"}, {EPERM, "not_allowed"}, {EROFS, "read_only"}, {ENOSPC, "disk_full"},
          {EDQUOT, "disk_full"}, {EISDIR, "folder_in_way"}, {ENOENT, "missing"}, {ENOTDIR, "not_folder"},
          {ELOOP, "link"}, {ENAMETOOLONG, "name_too_long"}, {EMFILE, "too_many_open"}, {ENFILE, "too_many_open"},
          {ENOMEM, "out_of_memory"}, {EEXIST, "taken"}, {ETXTBSY, "busy"}, {EINTR, "other"}, {EINVAL, "other"},
          {EOVERFLOW, "other"}, {EWOULDBLOCK, "other"}}},
        {"write saves/save.data.tmp", save, false,
         {{ENOSPC, "disk_full"}, {EDQUOT, "disk_full"}, {EFBIG, "too_large"}, {EIO, "disk_error"},
          {EPERM, "not_allowed"}, {EINVAL, "other"}, {EBADF, "other"}, {EAGAIN, "other"}, {EPIPE, "other"},
          {EFAULT, "other"}}},
        {"sync saves/save.data.tmp", save, false,
         {{EIO, "disk_error"}, {ENOSPC, "disk_full"}, {EDQUOT, "disk_full"}, {EBADF, "not_flushed"}}},
        {"sync saves/save.data.tmp", "saves/save.data", true,
         {{EROFS, "no_flush"}, {EINVAL, "no_flush"}, {ENOSYS, "no_flush"}, {EOPNOTSUPP, "no_flush"}}},
        {"close saves/save.data.tmp", save, false,
         {{EIO, "disk_error"}, {ENOSPC, "disk_full"}, {EDQUOT, "disk_full"}, {EINTR, "other"}, {EBADF, "other"}}},
        {"rename saves/save.data.tmp", "saves/save.data", false,
         {{EACCES, "not_allowed"}, {EPERM, "not_allowed"}, {EBUSY, "busy"}, {ENOSPC, "disk_full"},
          {EDQUOT, "disk_full"}, {EISDIR, "folder_in_way"}, {ENOTEMPTY, "folder_in_way"}, {EEXIST, "folder_in_way"},
          {ELOOP, "link"}, {ENAMETOOLONG, "name_too_long"}, {ENOENT, "vanished"}, {ENOMEM, "out_of_memory"},
          {ENOTDIR, "not_folder"}, {EROFS, "read_only"}, {EIO, "disk_error"}, {EMLINK, "other"}, {EXDEV, "other"},
          {EINVAL, "other"}, {EFAULT, "other"}}},
        {"open saves", "saves", true,
         {{EACCES, "folder_not_readable"}, {EPERM, "folder_not_readable"}, {EMFILE, "too_many_open"},
          {ENFILE, "too_many_open"}, {ENOMEM, "out_of_memory"}, {ENOENT, "folder_removed"}, {ENOTDIR, "not_folder"},
          {ELOOP, "link"}, {ENAMETOOLONG, "name_too_long"}, {EIO, "disk_error"}, {EINTR, "folder_not_opened"},
          {EINVAL, "folder_not_opened"}}},
        {"sync saves", "saves", true,
         {{EIO, "disk_error"}, {ENOSPC, "disk_full"}, {EDQUOT, "disk_full"}, {EROFS, "no_flush"},
          {EINVAL, "no_flush"}, {EBADF, "folder_not_flushed"}}},
    };
    // Words that say the file is not there: never in the box of a save in place.
    const std::set<std::string> notWritten = {"other", "not_allowed", "read_only", "too_large", "taken",
                                              "folder_in_way", "vanished", "not_flushed", "busy", "missing"};
    int told = 0;
    for (const Step& step : steps) {
        for (const auto& [error, words] : step.errors) {
            for (const bool earlierSave : {true, false}) {
                SCOPED_TRACE(::testing::Message() << step.call << " fails with " << std::strerror(error)
                                                  << (earlierSave ? "" : ", no save yet"));
                const std::string key = std::string("file.write_error.") + words;
                ASSERT_NE(Words(key), key) << "no words for " << key;
                ASSERT_FALSE(step.inPlace && notWritten.count(words)) << "the table says a saved file is not written";
                const std::optional<std::string> saved = SavedOrNot(earlierSave);
                ASSERT_TRUE(saved) << "the first save failed";
                const std::string& old = *saved;
                SaveArchive::FileOutcome outcome;
                {
                    WatchedCalls calls;
                    calls.before = [&](const std::string& call) {
                        if (call != step.call) return false;
                        errno = error;
                        return true;
                    };
                    outcome = controller->SaveToFile();
                }
                ASSERT_FALSE(outcome.IsDone());
                EXPECT_EQ(outcome.IsInPlace(), step.inPlace);
                const bool inTheWay = std::string(step.call) == "open saves/save.data.tmp" &&
                                      (error == EISDIR || error == EEXIST || error == ELOOP);
                const std::string path = inTheWay ? temp : step.path;
                EXPECT_EQ(outcome.Path(), path);
                EXPECT_STREQ(outcome.Key(), key.c_str());
                // A failure on the temporary file itself is logged under its name.
                const std::string call = step.call;
                if (!step.inPlace && call.rfind("rename ", 0) != 0 && call.find(".tmp") != std::string::npos) {
                    EXPECT_NE(outcome.Detail().find(std::string(temp) + " ("), std::string::npos)
                        << "the log does not name the temporary file: " << outcome.Detail();
                }
                const std::string reason = Words(key) + " (" + path + ")";
                const std::string box = controller->FileMessage(GameController::FileTask::SaveJourney, outcome);
                if (step.inPlace) {
                    EXPECT_EQ(box, Words("menu.save.unconfirmed", {reason}));
                    ASSERT_TRUE(fs::is_regular_file("saves/save.data")) << "no save in place";
                    EXPECT_NE(test::ReadFile("saves/save.data"), old) << "the new save is not in place";
                } else if (earlierSave) {
                    EXPECT_EQ(box, Words("menu.save.failed", {reason}) + " " + Words("menu.save.failed.kept"));
                    EXPECT_EQ(test::ReadFile("saves/save.data"), old) << "the last save is not kept";
                } else {
                    EXPECT_EQ(box, Words("menu.save.failed", {reason}));
                    EXPECT_FALSE(fs::exists(fs::symlink_status("saves/save.data"))) << "a save where none was";
                }
                EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
                told += !HasFailure();
            }
        }
    }
    std::cout << told << " failed writes told" << std::endl;
}

// The open-file limit of the process lowered to the descriptors it holds:
// every open fails with EMFILE, as under "prlimit --nofile".
class OpenFileLimit {
public:
    OpenFileLimit() {
        getrlimit(RLIMIT_NOFILE, &m_previous);
        // Opens take the lowest free number: a limit there refuses them all.
        const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ::close(lowest);
        rlimit held = m_previous;
        held.rlim_cur = static_cast<rlim_t>(lowest);
        setrlimit(RLIMIT_NOFILE, &held);
    }
    ~OpenFileLimit() { setrlimit(RLIMIT_NOFILE, &m_previous); }
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;

private:
    rlimit m_previous{};
};

// With the game's open files at its limit, Save cannot make its temporary
// file. The box says the last save is kept as it was, though the same limit
// keeps that save from being opened now, and says nothing of a kept save
// when there is none. Continue stays offered for the save all the while.
TEST_F(SaveRecordTest, ASaveAtTheOpenFileLimitTellsWhatItKept) {
    GameController* controller = GameController::getInstance();
    const std::string reason = Words("file.write_error.too_many_open") + " (saves/save.data)";
    for (const bool earlierSave : {true, false}) {
        SCOPED_TRACE(earlierSave ? "over a save" : "no save yet");
        const std::optional<std::string> saved = SavedOrNot(earlierSave);
        ASSERT_TRUE(saved) << "the first save failed";
        const std::string& old = *saved;
        {
            // The sanitizers look up the types of a thrown write error in
            // a pipe, which the limit refuses: the same path taken once with
            // the error made by the call itself lets them know the types.
            WatchedCalls calls;
            calls.before = [](const std::string& call) {
                errno = EMFILE;
                return call == "open saves/save.data.tmp";
            };
            controller->FileMessage(GameController::FileTask::SaveJourney, controller->SaveToFile());
        }
        SaveArchive::FileOutcome outcome;
        std::string box;
        bool offered = false;
        {
            OpenFileLimit limit;
            outcome = controller->SaveToFile();
            box = controller->FileMessage(GameController::FileTask::SaveJourney, outcome);
            offered = controller->LoadAvailable();
        }
        EXPECT_EQ(offered, earlierSave) << "Continue follows the open-file limit, not the save";
        EXPECT_EQ(outcome.Step(), SaveArchive::WriteStep::Create);
        EXPECT_EQ(outcome.Error(), EMFILE);
        if (earlierSave) {
            EXPECT_EQ(box, Words("menu.save.failed", {reason}) + " " + Words("menu.save.failed.kept"));
            EXPECT_EQ(test::ReadFile("saves/save.data"), old);
        } else {
            EXPECT_EQ(box, Words("menu.save.failed", {reason}));
            EXPECT_FALSE(fs::exists("saves/save.data"));
        }
    }
}

// Whatever someone puts at the temporary name just before it is made, a
// link or a folder, is never followed nor written into: a link goes once
// and the write goes on; one that comes back, or a folder, fails the write
// with the old file kept.
TEST_F(SaveRecordTest, NothingPutAtTheTemporaryNameIsFollowedOrWrittenInto) {
    const std::string temp = "saves/x.data.tmp";
    const struct {
        const char* name;
        std::function<void()> put;
        bool everyTime;
        bool saved;
        const char* key;
    } cases[] = {
        {"link to a file", [&] { fs::create_symlink(fs::absolute("victim.txt"), temp); }, false, true, nullptr},
        {"link to a file, again and again", [&] { fs::create_symlink(fs::absolute("victim.txt"), temp); }, true,
         false, "file.write_error.taken"},
        {"link to a file not there yet", [&] { fs::create_symlink(fs::absolute("new.txt"), temp); }, true, false,
         "file.write_error.taken"},
        {"folder", [&] { fs::create_directory(temp); }, false, false, "file.write_error.folder_in_way"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("saves");
        fs::remove("new.txt");
        test::WriteFile("victim.txt", "someone else's");
        WriteNumber("saves/x.data", 1);
        WatchedCalls calls;
        int opens = 0;
        calls.before = [&](const std::string& call) {
            if (call == "open " + temp && (opens++ == 0 || c.everyTime)) {
                std::error_code ec;
                fs::remove(temp, ec);
                c.put();
            }
            return false;
        };
        try {
            WriteNumber("saves/x.data", 2);
            EXPECT_TRUE(c.saved) << "the write went through";
        } catch (const SaveArchive::WriteError& error) {
            EXPECT_FALSE(c.saved) << error.what();
            if (c.key) {
                EXPECT_STREQ(SaveArchive::WriteErrorKey(error), c.key);
            }
            EXPECT_EQ(error.Path(), temp);
            EXPECT_TRUE(SaveArchive::LeftOldFile(error));
        }
        EXPECT_EQ(test::ReadFile("saves/x.data"), NumberFile(c.saved ? 2 : 1));
        EXPECT_EQ(test::ReadFile("victim.txt"), "someone else's");
        EXPECT_FALSE(fs::exists("new.txt")) << "a file made through the link";
        if (fs::is_directory(temp)) {
            EXPECT_TRUE(fs::is_empty(temp)) << "written into the folder";
        }
        if (c.saved) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
        }
    }
}

}  // namespace
