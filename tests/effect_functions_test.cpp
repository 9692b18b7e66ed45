// What each effect does on a small battle: damage and drain numbers, damage
// over time, buffs and debuffs with their turns counting down, healing and
// regeneration, the shield absorbing then breaking, the damage cap, taunt,
// analysis, the passive ingredients, the equipment workers, and effects that
// come and go while a combatant's turn walks its passive effects.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/Attack.h"
#include "battle/Effect.h"
#include "battle/EffectFactoryBase.h"
#include "battle/EffectFactoryList.h"
#include "battle/EffectFunctions.h"
#include "battle/PassiveEffect.h"
#include "battle/PassiveEffectFunctions.h"
#include "battle/PassiveSkill.h"
#include "battle/Skill.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "party/Party.h"
#include "party/PartyMember.h"
#include "presentation/Animation.h"
#include "tests/ControllerReset.h"
#include "tests/SkillFixtures.h"
#include "tests/TestSupport.h"

namespace {

using BattleEnums::Target;

// Each test starts from the same state: the controller singleton has its scenes and party cleared,
// and a fresh recording battle scene is loaded. That scene records the enemies, animations and
// shown statuses that the tests inspect.
class EffectFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The controller is a process-wide singleton, so party and scenes left over from an
        // earlier test would leak in. SetUp and TearDown both clear them.
        m_controller = GameController::getInstance();
        test::ClearScenesAndParty(m_controller);
        // m_battle is kept as a raw pointer after it is handed to LoadSceneManager, so tests can
        // read its recorded enemies, animations and statuses.
        m_battle = new test::RecordingBattleScene();
        m_controller->LoadSceneManager(m_battle);
    }
    void TearDown() override {
        test::ClearScenesAndParty(m_controller);
    }
    void CloseAll() {
        test::CloseAllScenes(m_controller);
    }

    // The entity is owned by m_entities. Each one sits behind a unique_ptr, so the returned
    // pointer stays valid when the vector grows, until the fixture is destroyed.
    Entity* Combatant(const std::string& name, int team, int hp = 100, int attack = 10, int magic = 10) {
        m_entities.push_back(std::make_unique<Entity>());
        Entity* e = m_entities.back().get();
        test::SetUpCombatant(*e, name, team, hp, attack, magic);
        return e;
    }
    // Heroes are not kept in m_entities; they are reached through the controller's party, which
    // TearDown clears. They are set up on team 0.
    PartyMember* Hero(const std::string& name, int hp = 100) {
        auto* hero = new PartyMember();
        test::SetUpCombatant(*hero, name, 0, hp);
        m_controller->getParty()->AddPartyMember(hero);
        return hero;
    }
    // Makes the catalogue's effect and uses it; the effect stays alive (it
    // names the passive effects it puts on its targets).
    Effect* Use(int id, std::vector<float> strength, Entity* user, std::vector<Entity*> targets,
                Target kind = BattleEnums::TargetEnemy) {
        // The strength list is copied into a fresh heap vector for the factory. `kind` picks how
        // the effect chooses its targets; TargetSelf ignores `targets`.
        EffectBase* effect = EffectFactoryList::GetInstance()->getWithId(id)->GetEffectWithStrength(
            new std::vector<float>(strength), kind);
        m_effects.emplace_back(effect);
        effect->UseEffectOn(user, &targets);
        // The cast assumes every catalogue id used here builds an Effect.
        return static_cast<Effect*>(effect);
    }
    // A hit of `damage` through the hit rule (defences of 1).
    int Hit(Entity* attacker, Entity* target, int damage, bool physical = true) {
        const int before = target->GetHp();
        Attack attack(damage, physical, target);
        attacker->AttackEntity(target, &attack);
        // Returns the HP the target lost, so absorbed or capped hits show up as 0 or 1 rather than
        // the attack's nominal damage.
        return before - target->GetHp();
    }
    static std::size_t PassiveCount(Entity* e) { return e->GetPassiveEffects()->size(); }

    test::ScratchDir m_dir;
    GameController* m_controller = nullptr;
    test::RecordingBattleScene* m_battle = nullptr;
    // Declared before m_entities, so members are destroyed in reverse order and the effects
    // outlive the entities whose passive effects name them.
    std::vector<std::unique_ptr<EffectBase>> m_effects;
    std::vector<std::unique_ptr<Entity>> m_entities;
};

// ---------------------------------------------------------------- damage

TEST_F(EffectFunctionsTest, DamageIsTheUsersAttackPlusTheStrengthThroughTheHitRule) {
    // The expected losses are the user's stat plus the truncated strength, divided by the target's
    // defence root and its resistance. Id 1: magic 10 + 7.9 gives 17. Id 4 with magic defence 4:
    // 20 / 2 = 10. Id 3 ignores physical defence 100, so 20. Id 2 is halved by Wind resistance 2
    // but not by Fire. Id 5 with Physical resistance 0.5: 20 / 0.5 = 40.
    const struct {
        int id;
        float added;
        int attack, magic;  // the user's
        std::function<void(Entity*)> setUpTarget;
        int lost;
    } cases[] = {
        {1, 7.9f, 0, 10, [](Entity*) {}, 17},
        {5, 7.9f, 20, 0, [](Entity*) {}, 27},
        {4, 10.f, 0, 10, [](Entity* t) { t->InitAttribute(BattleEnums::MagicDefense, 4); }, 10},
        {3, 10.f, 0, 10, [](Entity* t) { t->InitAttribute(BattleEnums::PhysicalDefense, 100); }, 20},
        {2, 10.f, 0, 10, [](Entity* t) { t->SetResistance(BattleEnums::Wind, 2.f); }, 10},
        {2, 10.f, 0, 10, [](Entity* t) { t->SetResistance(BattleEnums::Fire, 2.f); }, 20},
        {5, 10.f, 10, 0, [](Entity* t) { t->SetResistance(BattleEnums::Physical, 0.5f); }, 40},
    };
    for (const auto& c : cases) {
        Entity* user = Combatant("U", 0, 100, c.attack, c.magic);
        Entity* a = Combatant("A", 1);
        Entity* b = Combatant("B", 1);
        c.setUpTarget(a);
        c.setUpTarget(b);
        // Both targets are set up the same way, so each must lose the same amount.
        Use(c.id, {c.added}, user, {a, b});
        EXPECT_EQ(100 - a->GetHp(), c.lost) << c.id;
        EXPECT_EQ(100 - b->GetHp(), c.lost) << "every target is hit";
    }
}

TEST_F(EffectFunctionsTest, DrainHealsTheUserTheCeilingOfItsShareOfAllDamageDealt) {
    // Strength is {damage, share}, and the user has 0 attack and magic, so each hit is 30 divided
    // by the root of the defence. Defences 36 and 25 give 5 + 6 = 11, and 11 × 3 = 33 is capped at
    // 100.
    const struct {
        int id;
        int attack, magic;
        std::vector<int> defences;  // the targets' defence of the kind
        float share;
        int hpBefore, hpAfter;
    } cases[] = {
        {51, 0, 0, {36, 25}, 0.25f, 10, 13},  // 5 + 6 = 11, 2.75 up to 3
        {55, 0, 0, {36, 25}, 0.25f, 10, 13},
        {53, 0, 0, {36}, 3.f, 10, 25},
        {52, 0, 0, {36, 25}, 3.f, 90, 100},  // never above the maximum
        {54, 0, 0, {}, 3.f, 10, 10},         // no target, no healing
    };
    for (const auto& c : cases) {
        Entity* user = Combatant("U", 0, 100, c.attack, c.magic);
        user->SetHp(c.hpBefore);
        std::vector<Entity*> targets;
        for (int d : c.defences) {
            Entity* t = Combatant("T", 1);
            // Id 55 is tested against physical defence and the others against magic defence, so
            // each target's defence actually applies.
            t->InitAttribute(c.id == 55 ? BattleEnums::PhysicalDefense : BattleEnums::MagicDefense, d);
            targets.push_back(t);
        }
        Use(c.id, {30.f, c.share}, user, targets);
        EXPECT_EQ(user->GetHp(), c.hpAfter) << c.id;
    }
}

TEST_F(EffectFunctionsTest, DamageOverTimeHitsAtTheEndOfEachOfTheHoldersTurns) {
    for (float resistance : {1.f, 2.f}) {
        Entity* user = Combatant("U", 0, 100, 50, 50);
        Entity* holder = Combatant("H", 1);
        holder->SetResistance(BattleEnums::Fire, resistance);
        // Strength {3, 4.9}: three turns of 4 damage each. The user's 50 attack and magic are not
        // added, so the damage comes from the strength alone.
        Use(11, {3.f, 4.9f}, user, {holder});
        EXPECT_EQ(holder->GetHp(), 100) << "no damage when used";
        ASSERT_EQ(PassiveCount(holder), 1u);
        // Fire resistance 2 halves the per-turn damage from 4 to 2.
        const int perTurn = resistance == 1.f ? 4 : 2;
        for (int turn = 1; turn <= 4; ++turn) {
            holder->FinishedTurn();
            // The third turn deals the last tick and removes the passive effect, so the fourth
            // turn leaves HP unchanged.
            EXPECT_EQ(holder->GetHp(), 100 - perTurn * std::min(turn, 3)) << "turn " << turn;
            EXPECT_EQ(PassiveCount(holder), turn < 3 ? 1u : 0u) << "turn " << turn;
        }
    }
}

// ---------------------------------------------------------------- buffs and debuffs

TEST_F(EffectFunctionsTest, BuffsAndDebuffsChangeOneValueForTheirTurns) {
    enum Kind { AttributeValue, ResistanceValue };
    const struct {
        int id;
        Kind kind;
        int which;  // attribute or attack type
        float before, during;
    } cases[] = {
        {101, AttributeValue, BattleEnums::PhysicalAttack, 10, 15},
        {102, AttributeValue, BattleEnums::PhysicalDefense, 10, 15},
        {103, AttributeValue, BattleEnums::MagicDefense, 10, 15},
        {104, AttributeValue, BattleEnums::MagicAttack, 10, 15},
        {105, AttributeValue, BattleEnums::Speed, 10, 15},
        {10001, AttributeValue, BattleEnums::PhysicalAttack, 10, 5},
        {10002, AttributeValue, BattleEnums::PhysicalDefense, 10, 5},
        {10003, AttributeValue, BattleEnums::MagicDefense, 10, 5},
        {10004, AttributeValue, BattleEnums::MagicAttack, 10, 5},
        {10005, AttributeValue, BattleEnums::Speed, 10, 5},
        {151, ResistanceValue, BattleEnums::Physical, 1, 1.5f},
        {152, ResistanceValue, BattleEnums::Water, 1, 1.5f},
        {153, ResistanceValue, BattleEnums::Wind, 1, 1.5f},
        {154, ResistanceValue, BattleEnums::Stone, 1, 1.5f},
        {155, ResistanceValue, BattleEnums::Fire, 1, 1.5f},
        {10051, ResistanceValue, BattleEnums::Physical, 1, 0.5f},
        {10052, ResistanceValue, BattleEnums::Water, 1, 0.5f},
        {10053, ResistanceValue, BattleEnums::Wind, 1, 0.5f},
        {10054, ResistanceValue, BattleEnums::Stone, 1, 0.5f},
        {10055, ResistanceValue, BattleEnums::Fire, 1, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Entity* user = Combatant("U", 0);
        Entity* holder = Combatant("H", 0);
        // Every attribute starts at 10, so a buff by 0.5 reads 15 and a debuff reads 5.
        // Resistances stay at their default of 1, giving 1.5 and 0.5.
        holder->InitAllAttributes(100, 10, 10, 10, 10, 10, 10);
        const auto value = [&](int which) {
            return c.kind == AttributeValue
                       ? static_cast<float>(holder->GetAttribute(static_cast<BattleEnums::Attribute>(which)))
                       : holder->GetResistanceFor(static_cast<BattleEnums::AttackType>(which));
        };
        // Picks a value index other than c.which to check that it is untouched. Resistance indices
        // wrap round the five attack types listed in the cases.
        const int other = c.kind == AttributeValue ? (c.which == BattleEnums::Speed ? 2 : 6) : (c.which + 1) % 5;
        EXPECT_FLOAT_EQ(value(c.which), c.before);
        // Strength {2, 0.5}: two turns, changed by half.
        Effect* effect = Use(c.id, {2.f, 0.5f}, user, {holder});
        EXPECT_FLOAT_EQ(value(c.which), c.during);
        EXPECT_FLOAT_EQ(value(other), c.kind == AttributeValue ? 10.f : 1.f) << "other values pass unchanged";
        IPassiveEffect& passive = *holder->GetPassiveEffects()->begin()->second;
        std::vector<float> turns{2.f};
        EXPECT_EQ(passive.GetName(), effect->GetName());
        // The passive effect's description is the duration text for the strength's first value (2
        // turns) followed by the effect's own description.
        EXPECT_EQ(holder->GetPassiveEffects()->begin()->second->GetLocalizedDescription(),
                  Localization::GetInstance()->GetLocalizationWithFloats("effect.duration", &turns) + " " +
                      effect->GetLocalizedDescription());
        EXPECT_FALSE(holder->GetPassiveEffects()->begin()->second->StaysAfterBattle());
        // The first end of turn leaves the change in place; the second removes it and the passive
        // effect along with it.
        holder->FinishedTurn();
        EXPECT_FLOAT_EQ(value(c.which), c.during) << "still on after the first turn";
        holder->FinishedTurn();
        EXPECT_FLOAT_EQ(value(c.which), c.before) << "gone after the second";
        EXPECT_EQ(PassiveCount(holder), 0u);
    }
}

TEST_F(EffectFunctionsTest, AResistanceLoweredToNothingStillLetsTheHitRuleDealDamage) {
    Entity* user = Combatant("U", 0);
    Entity* holder = Combatant("H", 1);
    // Strength {3, 1} lowers Fire resistance by its whole value of 1, down to 0.
    Use(10055, {3.f, 1.f}, user, {holder});
    EXPECT_FLOAT_EQ(holder->GetResistanceFor(BattleEnums::Fire), 0.f);
    Attack attack(10, false, holder, BattleEnums::Fire);
    user->AttackEntity(holder, &attack);
    // The test only bounds the result: at least 1 and at most Attack::MaxAmount, even with a
    // resistance of 0.
    EXPECT_GE(attack.GetDamageDealt(), 1);
    EXPECT_LE(attack.GetDamageDealt(), Attack::MaxAmount);
}

// ---------------------------------------------------------------- healing

TEST_F(EffectFunctionsTest, HealAndRegenerationUpToTheMaximum) {
    Entity* user = Combatant("U", 0);
    const struct {
        int hp;
        int healed;
    } heals[] = {{40, 47}, {48, 50}, {0, 0}};
    for (const auto& c : heals) {
        Entity* t = Combatant("T", 0, 50);
        t->SetHp(c.hp);
        Use(1001, {7.9f}, user, {t});
        EXPECT_EQ(t->GetHp(), c.healed) << c.hp;
    }
    Entity* t = Combatant("T", 0, 50);
    t->SetHp(10);
    // Regeneration {2, 3.9} heals nothing on use, then 3 at the end of each of two turns: 13 and
    // 16. It is gone by the third turn.
    Use(1002, {2.f, 3.9f}, user, {t});
    EXPECT_EQ(t->GetHp(), 10);
    const int expected[] = {13, 16, 16};
    for (int hp : expected) {
        t->FinishedTurn();
        EXPECT_EQ(t->GetHp(), hp);
    }
    EXPECT_EQ(PassiveCount(t), 0u);
}

TEST_F(EffectFunctionsTest, ASelfEffectHitsOnlyItsUser) {
    Entity* user = Combatant("U", 0, 50);
    Entity* other = Combatant("O", 0, 50);
    user->SetHp(10);
    other->SetHp(10);
    // With TargetSelf the listed target is ignored, so only the user gains the 20.
    Use(1001, {20.f}, user, {other}, BattleEnums::TargetSelf);
    EXPECT_EQ(user->GetHp(), 30);
    EXPECT_EQ(other->GetHp(), 10);
}

// ---------------------------------------------------------------- shield, cap

TEST_F(EffectFunctionsTest, AShieldAbsorbsUntilItBreaksAndEndsWithTheTurn) {
    Entity* attacker = Combatant("A", 1);
    Entity* holder = Combatant("H", 0);
    // The shield starts with 10 to absorb, and its passive description appends the amount left.
    Effect* shield = Use(1101, {10.f}, attacker, {holder});
    IPassiveEffect* passive = holder->GetPassiveEffects()->begin()->second.get();
    const auto remainingText = [](float left) {
        std::vector<float> v{left};
        return Localization::GetInstance()->GetLocalizationWithFloats("effect.1101.additional_desc", &v);
    };
    EXPECT_EQ(passive->GetLocalizedDescription(), shield->GetLocalizedDescription() + " " + remainingText(10));
    EXPECT_EQ(Hit(attacker, holder, 4), 0);
    EXPECT_EQ(Hit(attacker, holder, 4), 0);
    EXPECT_EQ(passive->GetLocalizedDescription(), shield->GetLocalizedDescription() + " " + remainingText(2));
    // Two hits of 4 leave 2, so a hit of 5 has 2 absorbed and 3 pass through.
    EXPECT_EQ(Hit(attacker, holder, 5), 3) << "breaks";
    EXPECT_EQ(Hit(attacker, holder, 6), 6) << "a broken shield lets hits through whole";
    // A broken shield stays on the holder until the holder's turn ends.
    EXPECT_EQ(PassiveCount(holder), 1u);
    holder->FinishedTurn();
    EXPECT_EQ(PassiveCount(holder), 0u);
    // Unbroken, it lasts.
    Use(1101, {10.f}, attacker, {holder});
    // Five turns pass without a hit and the shield is still there, so it has no turn limit while
    // unbroken.
    for (int i = 0; i < 5; ++i) holder->FinishedTurn();
    EXPECT_EQ(PassiveCount(holder), 1u);
    EXPECT_EQ(Hit(attacker, holder, 10), 0) << "a hit equal to what is left breaks it, all absorbed";
    EXPECT_EQ(Hit(attacker, holder, 7), 7);
}

TEST_F(EffectFunctionsTest, TheDamageCapHoldsForItsTurns) {
    Entity* attacker = Combatant("A", 1);
    Entity* holder = Combatant("H", 0);
    // Strength 2 is the number of turns. While the cap holds, each hit takes at most 1 HP.
    Use(1102, {2.f}, attacker, {holder});
    EXPECT_EQ(Hit(attacker, holder, 30), 1);
    EXPECT_EQ(Hit(attacker, holder, 1), 1);
    // Still capped after one turn; the second turn ends it, and the full 30 lands.
    holder->FinishedTurn();
    EXPECT_EQ(Hit(attacker, holder, 30), 1);
    holder->FinishedTurn();
    EXPECT_EQ(Hit(attacker, holder, 30), 30);
}

// ---------------------------------------------------------------- taunt, analysis

TEST_F(EffectFunctionsTest, ATauntedEnemySendsEveryAttackToTheTaunter) {
    PartyMember* taunter = Hero("A");
    PartyMember* other = Hero("B");
    Entity* enemy = Combatant("E", 1);
    // The enemy is registered with the battle so the skill's all-enemies target from its side
    // resolves to the living heroes.
    m_battle->m_enemies.push_back(enemy);
    // Strength 2: the taunt lasts two of the enemy's turns.
    Use(10101, {2.f}, taunter, {enemy});

    // An all-heroes skill: one hit on the taunter for each living hero.
    Skill skill(BattleEnums::TargetAllEnemies);
    skill.AddEffect(EffectFactoryList::GetInstance()->getWithId(5)->GetEffectWithStrength(
                        new std::vector<float>{5.f}, BattleEnums::TargetAllEnemies),
                    true);
    // Gives the enemy mana so the skill can be used.
    enemy->SetMp(50);
    skill.Use(enemy, BattleEnums::TargetAllEnemies, nullptr);
    // Each hit is effect 5's strength 5 plus the enemy's attack 10, so 15. Two living heroes mean
    // two hits, both on the taunter: 30.
    EXPECT_EQ(taunter->GetHp(), 100 - 2 * 15);
    EXPECT_EQ(other->GetHp(), 100);
    // The basic attack too, and the turns run out.
    enemy->AttackEntity(other);
    // The basic attack aimed at the other hero deals 10 to the taunter: 100 - 30 - 10 = 60.
    EXPECT_EQ(taunter->GetHp(), 100 - 3 * 15 + 5);
    EXPECT_EQ(other->GetHp(), 100);
    enemy->FinishedTurn();
    enemy->FinishedTurn();
    // After two enemy turns the taunt is over, and the basic attack reaches its own target.
    enemy->AttackEntity(other);
    EXPECT_EQ(other->GetHp(), 90);
}

TEST_F(EffectFunctionsTest, AnalysisMarksItsTargetsAndShowsTheFirstInABattleOnly) {
    Entity* user = Combatant("U", 0);
    Entity* a = Combatant("A", 1);
    Entity* b = Combatant("B", 1);
    // With no targets nothing is marked or shown.
    Use(10201, {}, user, {});
    EXPECT_TRUE(m_battle->m_statusShown.empty());
    Use(10201, {}, user, {a, b});
    EXPECT_TRUE(a->IsAnalyzed());
    EXPECT_TRUE(b->IsAnalyzed());
    // Both targets are marked, but only the first one's status is shown.
    EXPECT_EQ(m_battle->m_statusShown, std::vector<Entity*>{a});

    // With another scene loaded on top, analysis still marks its target but opens no scene and
    // shows no further status.
    m_controller->LoadSceneManager(new test::PlainScene());
    const std::size_t scenes = m_controller->GetSceneCount();
    Entity* c = Combatant("C", 1);
    Use(10201, {}, user, {c});
    EXPECT_TRUE(c->IsAnalyzed());
    EXPECT_EQ(m_controller->GetSceneCount(), scenes);
    EXPECT_EQ(m_battle->m_statusShown.size(), 1u);
}

TEST_F(EffectFunctionsTest, AnEffectQueuesItsAnimationAfterItsNumbersAndNeverAtNoPosition) {
    Entity* user = Combatant("U", 0);
    Entity* target = Combatant("T", 1);
    const std::size_t before = m_battle->Animations().size();
    // An empty target list still queues the effect's animation, but with no parts.
    Use(1, {5.f}, user, {});
    ASSERT_EQ(m_battle->Animations().size(), before + 1) << "queued for an empty list too";
    EXPECT_TRUE(m_battle->Animations().back()->GetParts().empty()) << "no part without a place to show it";
    // With a target the damage numbers are queued first, so the effect's own animation is last,
    // and it is still empty.
    Use(1, {5.f}, user, {target});
    // Without battle nodes there is no floating number; the effect's own
    // animation is still queued, without a part.
    ASSERT_GE(m_battle->Animations().size(), before + 2);
    EXPECT_TRUE(m_battle->Animations().back()->GetParts().empty());
}

// ---------------------------------------------------------------- passive ingredients

TEST_F(EffectFunctionsTest, PassiveIngredientsConfigureThePassiveSkillsEffect) {
    // Each case builds a passive skill from one catalogue ingredient and checks where it acts.
    // 100001 heals 20 (of 20.9) only when a battle finishes. 100002 heals 5 per turn. 100101 adds
    // 30% to movement speed. 100103 scales needed mana, so 5 × 0.5 = 2.5 truncates to 2.
    const struct {
        int id;
        std::vector<float> strength;
        std::function<void(PassiveSkill*, Entity*)> check;
    } cases[] = {
        {100001, {20.9f},
         [](PassiveSkill* s, Entity* holder) {
             holder->SetHp(10);
             s->OnBattleFinished(holder);
             EXPECT_EQ(holder->GetHp(), 30);
             holder->FinishedTurn();
             EXPECT_EQ(holder->GetHp(), 30) << "not after a turn";
         }},
        {100002, {5.f},
         [](PassiveSkill*, Entity* holder) {
             holder->SetHp(10);
             holder->FinishedTurn();
             holder->FinishedTurn();
             EXPECT_EQ(holder->GetHp(), 20);
         }},
        {100101, {0.3f}, [](PassiveSkill* s, Entity*) { EXPECT_FLOAT_EQ(s->Movementspeed(100.f), 130.f); }},
        {100102, {},
         [](PassiveSkill* s, Entity*) {
             EXPECT_TRUE(s->ShowEnemyHealth(false));
             EXPECT_FALSE(s->ShowCompleteMap(false));
         }},
        {100104, {},
         [](PassiveSkill* s, Entity*) {
             EXPECT_TRUE(s->ShowCompleteMap(false));
             EXPECT_FALSE(s->ShowEnemyHealth(false));
         }},
        {100103, {0.5f}, [](PassiveSkill*, Entity* holder) { EXPECT_EQ(holder->GetNeededMana(5), 2); }},
        {100103, {1.f}, [](PassiveSkill*, Entity* holder) { EXPECT_EQ(holder->GetNeededMana(50), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Entity* holder = Combatant("H", 0, 50);
        auto* skill = new PassiveSkill();
        skill->AddEffect(EffectFactoryList::GetInstance()->getWithId(c.id)->GetEffectWithStrength(
                             new std::vector<float>(c.strength), BattleEnums::TargetPassive),
                         true);
        // The holder receives the skill, so its passive effects act on that holder during the
        // checks.
        holder->AddSkill(skill);
        c.check(skill, holder);
    }
}

TEST_F(EffectFunctionsTest, EquipmentWorkersActOnlyOnAttacksOfTheirKind) {
    const struct {
        bool physicalAttack, boundPhysical;
        int damage;
        bool fireAdded;
    } cases[] = {{true, true, 15, true}, {true, false, 10, false}, {false, false, 15, true}, {false, true, 10, false}};
    for (const auto& c : cases) {
        // No target is needed; the workers only read and change the attack.
        Attack attack(10, c.physicalAttack, nullptr);
        PassiveEffectFunctions::MultiplyDmg(&attack, nullptr, 1.5f, c.boundPhysical);
        PassiveEffectFunctions::AddAttackType(&attack, nullptr, BattleEnums::Fire, c.boundPhysical);
        EXPECT_EQ(attack.GetDamage(), c.damage);
        EXPECT_EQ(attack.GetAttackTypes()->count(BattleEnums::Fire) == 1, c.fireAdded);
    }
}

// ---------------------------------------------------------------- turn walks

TEST_F(EffectFunctionsTest, EffectsAddedAndRemovedDuringATurnWalkAreSafe) {
    Entity* user = Combatant("U", 0);
    Entity* holder = Combatant("H", 0);
    holder->InitAllAttributes(100, 10, 10, 10, 10, 10, 10);
    // A buff that ends with this turn, then an effect whose turn hook puts a
    // new buff on the holder and removes a third effect still to be walked.
    Use(101, {1.f, 0.5f}, user, {holder});
    auto* later = new PassiveEffect(-1, nullptr, false);
    auto trigger = std::make_shared<PassiveEffect>(-1, nullptr, false);
    // `later` is captured by value and everything else by reference. The hook applies a three-turn
    // magic attack buff by 1, taking 10 to 20, using the first stored effect, then removes `later`
    // from the holder.
    trigger->AddOnTurnEffect([&, later](Entity* h, IPassiveEffect*) {
        std::vector<Entity*> self{h};
        std::vector<float> strength{3.f, 1.f};
        EffectFunctions::BuffAttribute(&strength, user, &self, m_effects.front().get(), BattleEnums::MagicAttack);
        h->RemovePassiveEffect(later);
    });
    holder->AddPassiveEffect(trigger);
    holder->AddPassiveEffect(later);
    // The hook is attached after `later` is added. It fails the test if the walk reaches `later`
    // after the trigger has removed it.
    later->AddOnTurnEffect([](Entity*, IPassiveEffect*) { ADD_FAILURE() << "a removed effect was walked"; });
    EXPECT_EQ(holder->GetAttribute(BattleEnums::PhysicalAttack), 15);
    holder->FinishedTurn();
    EXPECT_EQ(holder->GetAttribute(BattleEnums::PhysicalAttack), 10) << "the buff ended";
    EXPECT_EQ(holder->GetAttribute(BattleEnums::MagicAttack), 20) << "the new buff holds";
    EXPECT_FALSE(holder->HasPassiveEffect(later));
    // Two passive effects remain: the trigger and the magic buff it added. The physical buff has
    // ended and `later` was removed.
    EXPECT_EQ(PassiveCount(holder), 2u);
}

}  // namespace
