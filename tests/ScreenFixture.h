#pragma once
// The battle-screen fixture widened to the other screens: heroes made in one
// call and a picture of the next frame.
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
    // One more frame drawn, saved as name.png.
    void Shoot(const std::string& name) {
        Tick();
        Screenshot(name);
    }
};

}  // namespace test
