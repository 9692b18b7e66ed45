/*
 * Recovers a scene's battle side by dynamic cast, or null.
 */
#include "battle/IBattleScene.h"

#include "scenes/SceneManager.h"

IBattleScene* BattleSceneOf(SceneManager* scene) { return dynamic_cast<IBattleScene*>(scene); }
