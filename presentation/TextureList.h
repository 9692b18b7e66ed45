#pragma once
// The numbered catalogue of every picture of the game, loaded from "texture/"
// on first request and kept until the process ends. The numbers are stored in
// save games (a hero's battle sprite), so the order of TextureFiles is fixed:
// only ever append.
#include <map>
#include <string>

#include "presentation/Texture.h"

class TextureList {
public:
    // A fixed underlying type: numbers read from a save game may lie outside.
    enum TextureFiles : int {
        TileMap = 0,
        TileMapTest = 1,
        Hero = 2,
        Enemy = 3,
        Boss = 4,
        Bat = 5,
        DeadWizard = 6,
        StoneGolem = 7,
        WindEye = 8,
        WaterSlime = 9,
        IceGolem = 10,
        IceSpirit = 11,
        Mage = 12,
        Barbarian = 13,
        Paladin = 14,
        Thief = 15,
        Cleric = 16,
        Wizard = 17,
        Vampire = 18,
        Rogue = 19,
        Lock = 20,
        Target = 21,
        TimeArrow = 22,
        Fireball = 23,
        Water = 24,
        Stone = 25,
        Wind = 26,
        Sword = 27,
        BattleBackground = 28,
        GameOver = 29,
        Menu = 30,
        MenuSelected = 31,
        EquipmentMenu = 32,
        EquipmentSelected = 33,
        StatusMenu = 34,
        DescriptionBox = 35,
        HeroMinimap = 36,
    };

    TextureList() = default;
    virtual ~TextureList() = default;

    // The texture of that number, read from disk on the first request only.
    // The caller does not own it; it stays valid until the process ends.
    // Throws InvalidArgumentException "Could not load Texture: " + path when
    // the file cannot be read (a number outside the catalogue has the path
    // "texture/"); a failed request is tried again next time.
    static Texture* getTexture(TextureFiles file);

    // "texture/" followed by the file name ("texture/" alone outside the table).
    static std::string GetPath(TextureFiles file);
    // Frames side by side in the sheet (1 outside the table).
    static int GetNumberFrames(TextureFiles file);

private:
    static std::map<TextureFiles, Texture*>& Textures();
};
