#pragma once
// A combatant: every enemy is a plain Entity, every hero a PartyMember. Values
// are never stored folded: every read of an attribute, a resistance or a mana
// cost starts from the base value and passes through the passive effects in
// activation-priority order (equal priorities in the order of adding). Hit
// points are clamped to what an int can hold; a combatant is dead while its
// hit points are 0 or less. Skills and passive effects are shared; the
// behaviour and the battle sprite belong to the combatant; the battle node is
// only referred to, and only while it exists.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/AIBase.h"
#include "battle/BattleEnums.h"
#include "presentation/TextureList.h"

class Attack;
class EntityNode;
class IBattleScene;
class IPassiveEffect;
class Skill;

class Entity {
public:
    using PassiveEffectMap = std::multimap<int, std::shared_ptr<IPassiveEffect>>;
    using SkillList = std::vector<std::shared_ptr<Skill>>;

    explicit Entity(int expToGive = 0);
    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;
    virtual ~Entity();

    // Called when a hit brings the hit points to 0.
    virtual void Died() {}
    // 0: the behaviour acts for it; 1: the player chooses.
    virtual int GetControllType() { return m_controlType; }
    virtual std::string GetName() { return m_name; }

    // Values through the passive effects.
    int GetAttribute(BattleEnums::Attribute attribute);
    float GetResistanceFor(BattleEnums::AttackType type);
    int GetNeededMana(int cost);
    bool CanCastSkill(Skill* skill);
    // Pays a cost with mana, or with hit points (never the last one).
    bool UseMp(int cost);

    // Base values. Setting the maximum hit points or mana also fills them.
    void InitAttribute(BattleEnums::Attribute attribute, int value);
    void InitAllAttributes(int maxHp, int maxMp, int attack, int magicAttack, int defense, int magicDefense, int speed);
    int GetBaseAttribute(BattleEnums::Attribute attribute) const;
    float GetBaseResistance(BattleEnums::AttackType type) const;
    void SetResistance(BattleEnums::AttackType type, float value);
    const std::map<BattleEnums::Attribute, int>& GetBaseAttributes() const { return m_attributes; }
    const std::map<BattleEnums::AttackType, float>& GetBaseResistances() const { return m_resistances; }

    // The dead are not healed; what was healed floats up in green.
    void Heal(int amount);
    // Also for the dead; never above the maximum.
    void RestoreMana(int amount);
    void CheckMaxValues();
    float GetHpPercent();
    float GetMpPercent();
    int GetHp() const { return m_hp; }
    int GetMp() const { return m_mp; }
    void SetHp(int hp) { m_hp = hp; }
    void SetMp(int mp) { m_mp = mp; }
    bool IsDead() const { return m_hp <= 0; }

    // Inserted after every effect of equal priority; OnEffectStart runs once.
    void AddPassiveEffect(std::shared_ptr<IPassiveEffect> effect);
    // Takes ownership of a new effect.
    void AddPassiveEffect(IPassiveEffect* effect);
    // Removes every entry holding the effect.
    void RemovePassiveEffect(IPassiveEffect* effect);
    bool HasPassiveEffect(IPassiveEffect* effect) const;
    // Takes ownership of a new skill; a passive skill is also added to the
    // passive effects under the same ownership.
    void AddSkill(Skill* skill);
    void AddSkill(std::shared_ptr<Skill> skill);
    SkillList* GetSkillList() { return &m_skills; }
    PassiveEffectMap* GetPassiveEffects() { return &m_passiveEffects; }

    // Hits and turns.
    // The attacker's side: its passive effects see the attack, then the
    // attack's target takes the hit.
    void AttackEntity(Entity* target, Attack* attack);
    // The target's side: defence, resistances, the hit rule, the floating number.
    void GetHit(Attack* attack, Entity* attacker);
    // The basic attack: physical attack as damage, physical type.
    void AttackEntity(Entity* target);
    // A fresh random turn timer from 0 to 1 (one draw of the C generator).
    void StartBattle();
    // Timer divided by speed; a speed below 1 counts as 1.
    float GetTimeToNextAttack();
    void PassTime(float time);
    void StartTurn();
    // +1 to the timer (+0.75 after a weakness hit), then the effects' turn.
    void FinishedTurn();
    // For a computer-controlled combatant: its behaviour acts, then the turn ends.
    void CalculateMove(IBattleScene* battle);
    float GetTurnTimer() const { return m_timeToNextAttack; }
    void SetTurnTimer(float timer) { m_timeToNextAttack = timer; }
    bool GetAttackWasEffective() const { return m_attackWasEffective; }
    void AttackWasEffective() { m_attackWasEffective = true; }
    bool IsAttackPhysical() const { return true; }

    // Identity and display.
    void SetName(std::string name) { m_name = std::move(name); }
    void SetTeamId(int team) { m_teamId = team; }
    int GetTeamId() const { return m_teamId; }
    void Analyze() { m_analyzed = true; }
    bool IsAnalyzed() const { return m_analyzed; }
    int GetExpToGive() const { return m_expToGive; }
    // Remembers the texture number; the texture itself is bound on first use
    // of the sprite, so making a combatant never touches the graphics device.
    void SetBattleSprite(TextureList::TextureFiles texture);
    sf::Sprite* GetBattleSprite();
    int GetNumberSprites();
    TextureList::TextureFiles GetSpriteTexture() const { return m_spriteTexture; }
    void SetNode(EntityNode* node) { m_node = node; }
    EntityNode* GetNode() const { return m_node; }
    void SetUseHpInsteadOfMp(bool useHp) { m_useHpInsteadOfMp = useHp; }
    bool GetUseHpInsteadOfMp() const { return m_useHpInsteadOfMp; }
    AIBase* GetBehaviour() { return m_behaviour.get(); }
    void SetBehaviour(std::unique_ptr<AIBase> behaviour) { m_behaviour = std::move(behaviour); }

protected:
    // Calls `visit` on each passive effect in order. Effects added during the
    // walk are not visited, effects removed during it are skipped, and each
    // visited effect is kept alive for its call.
    void ForEachPassiveEffect(const std::function<void(const std::shared_ptr<IPassiveEffect>&)>& visit);
    // Removes the first entry holding the effect; false if there is none.
    bool RemoveFirstEntryOf(IPassiveEffect* effect);
    // The floating number over the combatant. Without a battle node nothing is
    // shown; `queueWithoutNode` still hands the (missing) animation to the
    // active scene, which reports it, as a hit does.
    void ShowNumber(int number, sf::Color colour, bool queueWithoutNode);

    SkillList m_skills;
    PassiveEffectMap m_passiveEffects;
    std::map<BattleEnums::Attribute, int> m_attributes;
    std::map<BattleEnums::AttackType, float> m_resistances;
    int m_expToGive = 0;
    bool m_analyzed = false;
    std::string m_name;
    int m_hp = 0;
    int m_mp = 0;
    float m_timeToNextAttack = 1.f;
    int m_controlType = 0;
    std::unique_ptr<AIBase> m_behaviour;
    int m_teamId = -1;
    std::unique_ptr<sf::Sprite> m_battleSprite;
    TextureList::TextureFiles m_spriteTexture = TextureList::Rogue;
    int m_numberSprites = 1;
    bool m_textureBound = false;
    bool m_attackWasEffective = false;
    EntityNode* m_node = nullptr;
    bool m_useHpInsteadOfMp = false;

private:
    // Bumped by every removal, so a walk knows when to re-check membership.
    std::uint64_t m_removals = 0;
};
