#pragma once
// Builds the battle animations: element effects over a combatant, a group or
// an area (animation-node coordinates) and floating numbers. Each builder
// returns a new animation for the caller, or null; combatants without a node
// get none. An effect's sound plays when it is built, not when it starts.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Rect.hpp>
#include <set>
#include <string>
#include <vector>

#include "battle/BattleEnums.h"

class Animation;
class Entity;

class AnimationFactory {
public:
    // The effect animations; the numbers are stored with every effect.
    enum AnimationList { Fireball = 0, Water = 1, Stone = 2, Wind = 3, Sword = 4 };

    AnimationFactory() = default;
    virtual ~AnimationFactory() = default;

    // The lowest attack type chooses; none gives the fireball. The effect
    // types are not consulted.
    static AnimationList GetAnimationTypeFor(std::set<BattleEnums::AttackType>* attackTypes,
                                             std::set<BattleEnums::EffectType>* effectTypes);

    // Null for a kind outside the list (no sound then either).
    static Animation* GetAnimation(AnimationList kind, sf::Rect<float> area);
    // Centred on the middle of the targets that have a battle node. With no
    // such target the animation has no part (it still plays its sound and
    // lasts its time), so nothing is ever placed at an undefined position.
    static Animation* GetAnimation(AnimationList kind, std::vector<Entity*>* targets);
    // Over the combatant's battle sprite; null without a battle node.
    static Animation* GetAnimation(AnimationList kind, Entity* target);
    // A floating text centred on the combatant's node; null without one.
    static Animation* GetTextAnimation(Entity* target, std::string text, sf::Color colour);

    // The rectangle of the combatant's battle sprite under its node's local
    // transform; false without a node.
    static bool GetTargetArea(Entity* target, sf::Rect<float>& area);
};
