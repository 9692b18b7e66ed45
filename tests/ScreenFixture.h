#pragma once
// The battle-screen fixture widened to the other screens: heroes made in one
// call, whether a scene is still on the stack, and a picture of the next
// frame.
#include <string>

#include "party/PartyMember.h"
#include "tests/BattleScreen.h"

namespace test {

class ScreenFixture : public BattleScreen {
protected:
    PartyMember* AddHero(const std::string& name, int speed = 5, TextureList::TextureFiles sprite = TextureList::Paladin) {
        auto* hero = new PartyMember();
        hero->SetName(name);
        hero->SetTeamId(0);
        hero->SetBattleSprite(sprite);
        hero->InitAllAttributes(30, 20, 5, 5, 5, 5, speed);
        party()->AddPartyMember(hero);
        return hero;
    }
    bool OnStack(SceneManager* scene) const {
        for (std::size_t i = 0; i < m_controller->GetSceneCount(); ++i)
            if (m_controller->GetSceneAt(i) == scene) return true;
        return false;
    }
    // One more frame drawn, saved as name.png.
    void Shoot(const std::string& name) {
        Tick();
        Screenshot(name);
    }
};

}  // namespace test
