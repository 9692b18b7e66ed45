#pragma once
// What the combat rules and the combatants' nodes ask of the running battle:
// its enemies, its description line, the end of the current turn and who is
// targeted. The battle scene
// implements this beside its SceneManager base; rules code that only has the
// active scene finds it with BattleSceneOf.
#include <string>
#include <vector>

class Entity;
class SceneManager;

class IBattleScene {
public:
    virtual ~IBattleScene() = default;
    // The battle's enemies in their order, dead ones included.
    virtual std::vector<Entity*>* GetEnemies() = 0;
    virtual void SetDescription(std::string text) = 0;
    // Ends the acting combatant's turn.
    virtual void TurnIsFinished() = 0;
    // Opens the status screen of the combatant on top of the battle.
    virtual void ShowStatusOf(Entity* target) = 0;
    // Whether the combatant shows the target marker now.
    virtual bool IsEntityTargeted(Entity* entity) = 0;
};

// The battle behind a scene, or null when the scene is no battle.
IBattleScene* BattleSceneOf(SceneManager* scene);
