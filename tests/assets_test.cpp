// Checks the generated run-time content: every picture the game loads, at the
// sizes its layout code relies on; every tile-set cell the map fills use
// being drawn; the sounds being readable; and the generator writing the same
// bytes on every run. Reads files only: no window, no OpenGL.
#include <SFML/Audio/InputSoundFile.hpp>
#include <SFML/Audio/SoundBuffer.hpp>
#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
const fs::path kRuntime = RPG_RUNTIME_DIR;

sf::Image LoadPicture(const std::string& name)
{
    sf::Image img;
    EXPECT_TRUE(img.loadFromFile((kRuntime / "texture" / name).string())) << name;
    return img;
}

// Counts the pixels with any opacity in a rectangle.
int Opaque(const sf::Image& img, int x0, int y0, int w, int h)
{
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (img.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)).a > 0)
                ++n;
    return n;
}

const std::vector<std::string> kBattleSprites = {
    "bat.png",  "deadWizard.png", "stone-golem.png", "wind-eye.png", "water-slime.png",
    "ice-golem.png", "ice-spirit.png", "mage.png", "barbarian.png", "paladin.png",
    "thief.png", "cleric.png", "wizard.png", "vampire.png", "rogue.png"};

struct Size {
    const char* name;
    unsigned width, height; // 0: not fixed
};
// Sizes the code depends on: sheet widths are frames x frame width because
// the frame shader offsets by a fraction of the whole width; screens cover
// the 640 x 480 window; the turn bar's height is the code's constant 294;
// the target marker is placed at half the sprite width minus 8.
const Size kFixedSizes[] = {
    {"TileMap.png", 1024, 0},           {"TileMap-Test.png", 1024, 0},     {"hero.png", 96, 144},
    {"enemy.png", 96, 0},               {"boss.png", 96, 0},               {"target.png", 16, 0},
    {"time_arrow.png", 0, 294},         {"battle-background.png", 640, 480}, {"game-over.png", 640, 480},
    {"equipment-menu.png", 640, 480},   {"equipment-selected.png", 314, 104}, {"status-menu.png", 640, 480},
    {"description-box.png", 640, 0},    {"hero-minimap.png", 4, 2},        {"fireball.png", 0, 0},
    {"water.png", 0, 0},                {"stone.png", 0, 0},               {"wind.png", 0, 0},
    {"sword.png", 0, 0},                {"lock.png", 0, 0},                {"menu.png", 0, 0},
    {"menu-selected.png", 0, 79},
};

// Every cell of TileMap.png that a map fill writes.
std::vector<int> ReferencedCells()
{
    std::vector<int> cells;
    auto range = [&](int a, int b) {
        for (int i = a; i <= b; ++i)
            cells.push_back(i);
    };
    range(1, 20);    // floors, street, grass, ice: autotile blocks
    range(256, 275); // wall faces, house fronts, roofs, ice walls below
    range(288, 297); // wall tops
    range(512, 520);
    range(528, 533);
    range(544, 552);
    range(560, 565);
    range(576, 584);
    range(592, 597);
    cells.push_back(608);
    cells.push_back(609);
    cells.push_back(610);
    cells.push_back(616);
    range(624, 628);
    cells.push_back(640);
    cells.push_back(641);
    cells.push_back(648);
    range(656, 660);
    cells.push_back(896);
    cells.push_back(897);
    cells.push_back(928);
    return cells;
}

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::map<std::string, std::string> ReadTree(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            files[fs::relative(e.path(), root).generic_string()] = ReadAll(e.path());
    return files;
}
} // namespace

TEST(Pictures, EveryPictureHasTheSizeTheCodeAssumes)
{
    for (const Size& s : kFixedSizes) {
        sf::Image img = LoadPicture(s.name);
        ASSERT_GT(img.getSize().x, 0u) << s.name;
        if (s.width) {
            EXPECT_EQ(img.getSize().x, s.width) << s.name;
        }
        if (s.height) {
            EXPECT_EQ(img.getSize().y, s.height) << s.name;
        }
        EXPECT_GT(Opaque(img, 0, 0, static_cast<int>(img.getSize().x), static_cast<int>(img.getSize().y)), 0)
            << s.name << " is empty";
    }
    // The highest referenced cell (928) lies in row 29.
    EXPECT_GE(LoadPicture("TileMap.png").getSize().y, 960u);
    // Enemy sheets show row 0 only, but it must hold a whole 32-pixel frame.
    EXPECT_GE(LoadPicture("enemy.png").getSize().y, 32u);
    EXPECT_GE(LoadPicture("boss.png").getSize().y, 32u);
    // The marker sits 10 pixels above the sprite: a flat arrow.
    EXPECT_LE(LoadPicture("target.png").getSize().y, 12u);
    // The menu rows are 79 pixels high; the highlight spans the menu, which
    // is 16 pixels narrower than its picture, and 4 rows plus padding fit.
    sf::Image menu = LoadPicture("menu.png");
    EXPECT_EQ(LoadPicture("menu-selected.png").getSize().x, menu.getSize().x - 16);
    EXPECT_GE(menu.getSize().y, 4u * 79u + 8u);
    EXPECT_LE(menu.getSize().x, 640u);
    EXPECT_LT(LoadPicture("description-box.png").getSize().y, 340u);
}

// The menus, the status and the equipment screen are drawn over the map or
// the battle: a pixel of their pictures that is not wholly opaque (a divider
// line set with its alpha instead of blended) lets the scene below show.
TEST(Pictures, TheScreensOverOtherScenesHaveNoHoles)
{
    for (const char* name : {"menu.png", "status-menu.png", "equipment-menu.png", "description-box.png"}) {
        sf::Image img = LoadPicture(name);
        int holes = 0;
        for (unsigned y = 0; y < img.getSize().y; ++y)
            for (unsigned x = 0; x < img.getSize().x; ++x)
                if (img.getPixel(x, y).a != 255)
                    ++holes;
        EXPECT_EQ(holes, 0) << name;
    }
}

TEST(Pictures, BattleSpritesShareTheDefaultSpritesSizeWithAClearBorder)
{
    sf::Image rogue = LoadPicture("rogue.png");
    const sf::Vector2u size = rogue.getSize();
    // Seven portraits plus 30-pixel gaps fit the hero choice from x = 50.
    EXPECT_LE(50u + 7u * size.x + 180u, 640u);
    for (const std::string& name : kBattleSprites) {
        sf::Image img = LoadPicture(name);
        ASSERT_EQ(img.getSize(), size) << name;
        int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
        EXPECT_EQ(Opaque(img, 0, 0, w, 1) + Opaque(img, 0, h - 1, w, 1) + Opaque(img, 0, 0, 1, h) +
                      Opaque(img, w - 1, 0, 1, h),
                  0)
            << name << " touches its border";
        EXPECT_GT(Opaque(img, 0, 0, w, h), w * h / 8) << name << " is nearly empty";
    }
    EXPECT_EQ(LoadPicture("lock.png").getSize(), size);
}

TEST(Pictures, AnimationFramesAreDrawnAndDiffer)
{
    struct Sheet {
        const char* name;
        int frameW, frameH, frames, rows;
    };
    const Sheet sheets[] = {{"hero.png", 32, 36, 3, 4}, {"enemy.png", 32, 32, 3, 1}, {"boss.png", 32, 32, 3, 1},
                            {"hero-minimap.png", 2, 2, 2, 1}};
    for (const Sheet& s : sheets) {
        sf::Image img = LoadPicture(s.name);
        for (int r = 0; r < s.rows; ++r) {
            std::set<std::vector<sf::Uint32>> distinct;
            for (int f = 0; f < s.frames; ++f) {
                EXPECT_GT(Opaque(img, f * s.frameW, r * s.frameH, s.frameW, s.frameH), 0)
                    << s.name << " row " << r << " frame " << f;
                std::vector<sf::Uint32> px;
                for (int y = 0; y < s.frameH; ++y)
                    for (int x = 0; x < s.frameW; ++x)
                        px.push_back(img.getPixel(f * s.frameW + x, r * s.frameH + y).toInteger());
                distinct.insert(px);
            }
            EXPECT_GT(distinct.size(), 1u) << s.name << " row " << r << " does not animate";
        }
    }
}

TEST(TileSet, EveryCellTheFillsUseIsDrawn)
{
    sf::Image tiles = LoadPicture("TileMap.png");
    for (int id : ReferencedCells()) {
        int x = (id % 32) * 32, y = (id / 32) * 32;
        EXPECT_GT(Opaque(tiles, x, y, 32, 32), 0) << "cell " << id << " is empty";
    }
    // Autotile and face cells are cut into quarters by the map layers: every
    // quarter of them is used on its own and must be drawn.
    for (int id : ReferencedCells()) {
        if (!(id <= 20 || (id >= 256 && id <= 297)))
            continue;
        for (int q = 0; q < 4; ++q)
            EXPECT_GT(Opaque(tiles, (id % 32) * 32 + (q % 2) * 16, (id / 32) * 32 + (q / 2) * 16, 16, 16), 0)
                << "cell " << id << " quarter " << q;
    }
}

TEST(TileSet, GroundAndOpaqueLayersHaveNoHoles)
{
    // Layer 0 has nothing below it but the black window, and the wall-top
    // and house-front cells named here cover tiles that are empty below.
    sf::Image tiles = LoadPicture("TileMap.png");
    std::vector<int> opaque;
    for (int id = 1; id <= 20; ++id)
        opaque.push_back(id);
    for (int id : {256, 257, 258, 259, 260, 261, 262, 263, 268, 269, 270, 271, 274, 288, 293, 897})
        opaque.push_back(id);
    for (int id : opaque) {
        int x = (id % 32) * 32, y = (id / 32) * 32;
        for (int j = 0; j < 32; ++j)
            for (int i = 0; i < 32; ++i)
                ASSERT_EQ(tiles.getPixel(x + i, y + j).a, 255) << "cell " << id << " at " << i << "," << j;
    }
}

TEST(TileSet, RepeatingCellsTileWithoutSeams)
{
    // Inside pieces of the ground and the wall tops repeat over whole areas:
    // the step across their wrap-around edges must look like any step inside.
    sf::Image tiles = LoadPicture("TileMap.png");
    auto diff = [](sf::Color a, sf::Color b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    for (int id : {1, 6, 11, 16, 288, 293}) {
        int ox = (id % 32) * 32, oy = (id / 32) * 32;
        auto at = [&](int x, int y) { return tiles.getPixel(ox + ((x + 32) % 32), oy + ((y + 32) % 32)); };
        double inside = 0, seamX = 0, seamY = 0;
        int n = 0;
        for (int a = 0; a < 32; ++a) {
            seamX += diff(at(31, a), at(0, a));
            seamY += diff(at(a, 31), at(a, 0));
            for (int b = 1; b < 31; ++b, ++n)
                inside += diff(at(b, a), at(b + 1, a)) + diff(at(a, b), at(a, b + 1));
        }
        inside /= 2.0 * n;
        EXPECT_LE(seamX / 32, 2.5 * inside + 4) << "cell " << id << " has a vertical seam";
        EXPECT_LE(seamY / 32, 2.5 * inside + 4) << "cell " << id << " has a horizontal seam";
    }
}

TEST(Sounds, EffectsAreShortAndTheMusicLoopsLongEnough)
{
    struct Clip {
        const char* path;
        float minSeconds, maxSeconds;
    };
    const Clip clips[] = {{"sfx/hit.wav", 0.1f, 1.0f},   {"sfx/wind.wav", 0.1f, 1.0f}, {"sfx/water.wav", 0.1f, 1.0f},
                          {"sfx/stone.wav", 0.1f, 1.0f}, {"sfx/fire.wav", 0.1f, 1.0f}, {"music/cave.ogg", 30.0f, 120.0f}};
    for (const Clip& c : clips) {
        sf::InputSoundFile file;
        ASSERT_TRUE(file.openFromFile((kRuntime / c.path).string())) << c.path;
        float seconds = file.getDuration().asSeconds();
        EXPECT_GE(seconds, c.minSeconds) << c.path;
        EXPECT_LE(seconds, c.maxSeconds) << c.path;
        // Not silent.
        std::vector<sf::Int16> samples(static_cast<size_t>(file.getSampleCount()));
        samples.resize(static_cast<size_t>(file.read(samples.data(), samples.size())));
        int peak = 0;
        for (sf::Int16 s : samples)
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 8000) << c.path;
        // The way the game loads them.
        sf::SoundBuffer buffer;
        EXPECT_TRUE(buffer.loadFromFile((kRuntime / c.path).string())) << c.path;
    }
}

TEST(Shader, FrameShaderReadsTheTwoParameters)
{
    std::string source = ReadAll(kRuntime / "shader" / "spriteSheetAnimation.frag");
    ASSERT_FALSE(source.empty());
    EXPECT_NE(source.find("uniform float frameId"), std::string::npos);
    EXPECT_NE(source.find("uniform float numberFrames"), std::string::npos);
    EXPECT_NE(source.find("gl_FragColor"), std::string::npos);
}

TEST(Generator, WritesTheSameBytesOnEveryRun)
{
#ifndef RPG_ASSET_GENERATOR
    GTEST_SKIP() << "no generator in this build";
#else
    fs::path base = fs::temp_directory_path() / ("rpg_assets_test_" + std::to_string(::getpid()));
    fs::remove_all(base);
    fs::path a = base / "a", b = base / "b";
    for (const fs::path& dir : {a, b}) {
        std::string cmd = std::string("\"") + RPG_ASSET_GENERATOR + "\" \"" + dir.string() + "\"";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    auto first = ReadTree(a), second = ReadTree(b);
    EXPECT_EQ(first.size(), 37u + 6u);
    ASSERT_EQ(first.size(), second.size());
    for (const auto& [name, bytes] : first) {
        ASSERT_TRUE(second.count(name)) << name;
        EXPECT_TRUE(bytes == second[name]) << name << " differs between runs";
        // The build's own run-time folder holds the same content.
        EXPECT_TRUE(ReadAll(kRuntime / name) == bytes) << name << " in the run-time folder is stale";
    }
    fs::remove_all(base);
#endif
}
