#pragma once
// The work of the active effects, bound by the catalogue to their extra
// argument: (strength vector, user, targets, source) and maybe that argument.
// c1 and c2 are the first two strength components (bounds-tested); float
// amounts and turns are truncated toward zero. Passive effects put on targets
// are named by the source and dropped when a battle ends.
#include <vector>

#include "battle/BattleEnums.h"

class Entity;
class NamedItem;

namespace EffectFunctions {

// Damage of the user's magic (resp. physical) attack plus c1, one hit per target.
void DealMagicDmg(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem* source,
                  BattleEnums::AttackType type);
void DealPhysicalDmg(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem* source,
                     BattleEnums::AttackType type);
// As the damage effects; then the user heals ceil(damage dealt in total x c2).
void DrainMagicDmg(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem* source,
                   BattleEnums::AttackType type);
void DrainPhysicalDmg(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem* source,
                      BattleEnums::AttackType type);
// For c1 turns, the user hits the holder for c2 (magic) at the end of each of its turns.
void DamageOverTime(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem* source,
                    BattleEnums::AttackType type);
// For c1 turns the attribute is multiplied by (1 + c2), resp. (1 - c2).
void BuffAttribute(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem* source,
                   BattleEnums::Attribute attribute);
void DebuffAttribute(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem* source,
                     BattleEnums::Attribute attribute);
// For c1 turns the resistance is raised, resp. lowered, by c2.
void BuffResistance(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem* source,
                    BattleEnums::AttackType type);
void DebuffResistance(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem* source,
                      BattleEnums::AttackType type);
// Heals c1 now.
void Heal(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem* source);
// For c1 turns, heals c2 at the end of each of the holder's turns.
void Regenerate(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem* source);
// A shield absorbing c1 damage; it ends with the holder's turn after it broke.
void PreventDamage(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem* source);
// For c1 turns no hit deals more than the cap.
void ReduceDamage(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem* source,
                  int cap);
// For c1 turns every attack of the holder goes to the user.
void Taunt(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem* source);
// Marks the targets analysed; in a battle, shows the first one's status.
void AnalyzeEnemy(std::vector<float>* strength, Entity* user, std::vector<Entity*>* targets, NamedItem* source);

}  // namespace EffectFunctions
