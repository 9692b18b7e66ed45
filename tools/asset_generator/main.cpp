// Writes every picture and sound of the game into the folder given as the
// only argument (the run-time folder), creating the sub-folders it needs.
#include "CharacterArt.h"
#include "InterfaceArt.h"
#include "SoundArt.h"
#include "TileSetArt.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: asset_generator <output folder>\n";
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path out = argv[1];
    for (const char* sub : {"texture", "music", "sfx"})
        fs::create_directories(out / sub);
    bool ok = true;
    auto save = [&](const Canvas& c, const std::string& name) {
        if (!c.Save((out / "texture" / name).string())) {
            std::cerr << "could not write texture/" << name << "\n";
            ok = false;
        }
    };
    Canvas tiles = MakeTileSet();
    save(tiles, "TileMap.png");
    save(MakeTestTileSet(tiles), "TileMap-Test.png");
    save(MakeHeroSheet(), "hero.png");
    save(MakeEnemySheet(), "enemy.png");
    save(MakeBossSheet(), "boss.png");
    for (const NamedPicture& p : MakeBattleSprites())
        save(p.picture, p.file);
    save(MakeLock(), "lock.png");
    save(MakeTarget(), "target.png");
    save(MakeTimeArrow(), "time_arrow.png");
    save(MakeFireball(), "fireball.png");
    save(MakeWaterEffect(), "water.png");
    save(MakeStoneEffect(), "stone.png");
    save(MakeWindEffect(), "wind.png");
    save(MakeSwordEffect(), "sword.png");
    save(MakeBattleBackground(), "battle-background.png");
    save(MakeGameOver(), "game-over.png");
    save(MakeMenu(), "menu.png");
    save(MakeMenuSelected(), "menu-selected.png");
    save(MakeEquipmentMenu(), "equipment-menu.png");
    save(MakeEquipmentSelected(), "equipment-selected.png");
    save(MakeStatusMenu(), "status-menu.png");
    save(MakeDescriptionBox(), "description-box.png");
    save(MakeHeroMinimap(), "hero-minimap.png");

    auto sound = [&](const SoundClip& clip, const std::string& name) {
        if (!SaveClip(clip, (out / name).string())) {
            std::cerr << "could not write " << name << "\n";
            ok = false;
        }
    };
    sound(MakeHitSound(), "sfx/hit.wav");
    sound(MakeWindSound(), "sfx/wind.wav");
    sound(MakeWaterSound(), "sfx/water.wav");
    sound(MakeStoneSound(), "sfx/stone.wav");
    sound(MakeFireSound(), "sfx/fire.wav");
    // The only Ogg file: its writer draws the stream serial number from the
    // C library generator, which this program never touches otherwise, so
    // the bytes stay the same from run to run.
    sound(MakeCaveMusic(), "music/cave.ogg");
    return ok ? 0 : 1;
}
