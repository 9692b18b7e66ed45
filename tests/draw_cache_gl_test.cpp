// The frame-cost savings must not change a pixel: a tile layer drawing only
// the tiles near its view gives the picture of the whole layer drawn, for
// views inside, across and off the edges of a level, under a moved and
// scaled layer; layers drawn from their chunk pictures give the picture of
// the layers blended one by one over anything, tinted, half transparent,
// evicted and drawn again, wherever the view is, with pictures only for
// chunks that show one, and in a texture kept from an earlier cache; a tile
// set keeps the covers of its pixels; combatant bars that keep their fill and label between frames
// show exactly what new bars show, after every change of value; menus that
// keep their rows' texts show what new menus show after every change of
// rows, values, colours, size and scrolling, and a transparent background
// left out changes no pixel; an animated figure left out off screen shows
// what drawing its sprite shows, wherever the view is.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Sprite.hpp>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "battle/Entity.h"
#include "map/TileLayerCache.h"
#include "map/TileMap.h"
#include "core/ShaderList.h"
#include "presentation/AnimatedNode.h"
#include "presentation/EntityBarsNode.h"
#include "presentation/FlatRects.h"
#include "presentation/MenuNode.h"
#include "presentation/Texture.h"
#include "presentation/TextureList.h"
#include "tests/Pixels.h"

namespace {

using test::Differences;

class DrawCacheGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(m_target.create(640, 480));
    }
    sf::Image Picture(const std::function<void()>& draw) {
        m_target.clear(sf::Color(10, 20, 30));
        draw();
        m_target.display();
        return m_target.getTexture().copyToImage();
    }
    // The cache through the view: from its pictures, or its layers one by one.
    sf::Image CachePicture(TileLayerCache& cache, const sf::View& view, bool cached) {
        cache.SetCached(cached);
        return Picture([&] {
            m_target.setView(view);
            m_target.draw(cache);
        });
    }
    sf::RenderTexture m_target;
};

TEST_F(DrawCacheGlTest, ATileLayerDrawsTheSamePictureAsAllItsQuads) {
    sf::Texture* tiles = TextureList::getTexture(TextureList::TileMap);
    // A 100 x 70 level of random cells: whole tiles, quarters, empty cells.
    const unsigned width = 100, height = 70;
    std::vector<std::vector<int>> grid(2 * width, std::vector<int>(2 * height, 0));
    std::mt19937 random(5u);
    for (unsigned x = 0; x < width; ++x)
        for (unsigned y = 0; y < height; ++y) {
            const int kind = static_cast<int>(random() % 3);
            const int cell = static_cast<int>(random() % 200);
            for (unsigned q = 0; q < 4; ++q)
                grid[2 * x + q / 2][2 * y + q % 2] = kind == 0 ? 0 : kind == 1 ? cell : static_cast<int>(random() % 200);
        }
    std::vector<int*> columns;
    for (auto& column : grid) columns.push_back(column.data());
    TileMap layer;
    layer.setTexture(tiles);
    layer.load(columns.data(), width, height, sf::Color(255, 255, 255, 204));

    struct Case {
        const char* name;
        sf::Vector2f centre;
        sf::Vector2f position;
        sf::Vector2f scale;
    };
    const Case cases[] = {
        {"middle", {1600.f, 1120.f}, {0.f, 0.f}, {1.f, 1.f}},
        {"top left corner", {320.f, 240.f}, {0.f, 0.f}, {1.f, 1.f}},
        {"bottom right corner", {2880.f, 2000.f}, {0.f, 0.f}, {1.f, 1.f}},
        {"between tiles", {1615.5f, 1111.25f}, {0.f, 0.f}, {1.f, 1.f}},
        {"half off the left", {100.f, 700.f}, {0.f, 0.f}, {1.f, 1.f}},
        {"half off the bottom", {1000.f, 2200.f}, {0.f, 0.f}, {1.f, 1.f}},
        {"wholly off the map", {-2000.f, -2000.f}, {0.f, 0.f}, {1.f, 1.f}},
        {"layer moved", {700.f, 500.f}, {-333.f, 47.f}, {1.f, 1.f}},
        {"layer halved", {500.f, 400.f}, {13.f, -9.f}, {0.5f, 0.5f}},
        {"layer doubled", {2500.f, 1500.f}, {0.f, 0.f}, {2.f, 2.f}},
    };
    for (const Case& c : cases) {
        {
            SCOPED_TRACE(c.name);
            sf::View view = m_target.getDefaultView();
            view.setCenter(c.centre);
            layer.setPosition(c.position);
            layer.setScale(c.scale);
            const sf::Image culled = Picture([&] {
                m_target.setView(view);
                m_target.draw(layer);
            });
            const sf::Image whole = Picture([&] {
                m_target.setView(view);
                sf::RenderStates states(layer.getTransform());
                states.texture = tiles;
                m_target.draw(layer.GetVertices(), states);
            });
            EXPECT_EQ(Differences(culled, whole), 0);
        }
    }
}

// Three 60 x 45 layers of random cells, sparser upwards, two of them tinted
// half transparent, drawn through cache; with a ground, under an opaque
// layer of one colour first.
void AddRandomLayers(TileLayerCache& cache, Texture* tiles, bool ground, unsigned seed) {
    const unsigned width = 60, height = 45;
    std::mt19937 random(seed);
    auto add = [&](std::vector<std::vector<int>>& grid, Texture* texture, sf::Color tint) {
        std::vector<int*> columns;
        for (auto& column : grid) columns.push_back(column.data());
        auto map = std::make_unique<TileMap>();
        map->setTexture(texture);
        map->load(columns.data(), width, height, tint);
        cache.AddLayer(std::move(map));
    };
    if (ground) {
        std::vector<std::vector<int>> grid(2 * width, std::vector<int>(2 * height, 1));
        add(grid, nullptr, sf::Color(90, 120, 60));
    }
    const sf::Color tints[] = {sf::Color::White, sf::Color(255, 255, 255, 128), sf::Color(200, 230, 255, 204)};
    for (int layer = 0; layer < 3; ++layer) {
        std::vector<std::vector<int>> grid(2 * width, std::vector<int>(2 * height, 0));
        for (unsigned x = 0; x < 2 * width; ++x)
            for (unsigned y = 0; y < 2 * height; ++y)
                if (static_cast<int>(random() % 4) > layer) grid[x][y] = 1 + static_cast<int>(random() % 400);
        add(grid, tiles, tints[layer]);
    }
}

TEST_F(DrawCacheGlTest, LayersFromChunkPicturesDrawWhatTheLayersBlendedOneByOneDraw) {
    Texture* tiles = TextureList::getTexture(TextureList::TileMap);
    std::mt19937 random(11u);
    sf::Image noise;
    noise.create(640, 480);
    for (unsigned x = 0; x < 640; ++x)
        for (unsigned y = 0; y < 480; ++y)
            noise.setPixel(x, y, sf::Color(random() % 256, random() % 256, random() % 256, 255));
    sf::Texture background;
    ASSERT_TRUE(background.loadFromImage(noise));

    struct Case {
        const char* name;
        sf::Vector2f centre;
        sf::Vector2f shift;  // of the layers, by the transform they are drawn under
    };
    const float right = 60 * 32.f, bottom = 45 * 32.f;
    const Case cases[] = {
        {"one chunk", {320.f, 240.f}, {0.f, 0.f}},
        {"nine chunks", {640.f, 480.f}, {0.f, 0.f}},
        {"between pixels", {801.5f, 633.5f}, {0.f, 0.f}},
        {"between pixels, unevenly", {1000.25f, 500.75f}, {0.f, 0.f}},
        {"a fraction off whole", {700.125f, 300.875f}, {0.f, 0.f}},
        {"the bottom right edge", {right - 200.f, bottom - 100.f}, {0.f, 0.f}},
        {"half off the top left", {10.f, -30.f}, {0.f, 0.f}},
        {"wholly off the map", {-2000.f, 900.f}, {0.f, 0.f}},
        {"shifted", {500.f, 400.f}, {-37.f, 13.f}},
        {"shifted between pixels", {500.f, 400.f}, {13.5f, -7.25f}},
        // Round the map and back: pictures are taken for other chunks and
        // drawn again.
        {"far corner", {right - 320.f, bottom - 240.f}, {0.f, 0.f}},
        {"first chunk again", {320.f, 240.f}, {0.f, 0.f}},
        {"nine chunks again", {641.f, 479.f}, {0.f, 0.f}},
    };
    for (const bool ground : {false, true}) {
        SCOPED_TRACE(ground ? "on an opaque ground" : "with nothing under them");
        TileLayerCache cache(320, 256, 3, 3);  // a view needs 9: going round takes them all
        AddRandomLayers(cache, tiles, ground, 7u);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            sf::View view = m_target.getDefaultView();
            view.setCenter(c.centre);
            sf::Transform shift;
            shift.translate(c.shift);
            auto picture = [&](bool cached) {
                cache.SetCached(cached);
                return Picture([&] {
                    m_target.setView(m_target.getDefaultView());
                    m_target.draw(sf::Sprite(background));
                    m_target.setView(view);
                    m_target.draw(cache, sf::RenderStates(shift));
                });
            };
            const sf::Image oneByOne = picture(false);
            const sf::Image fromChunks = picture(true);
            EXPECT_EQ(Differences(fromChunks, oneByOne), 0);
            EXPECT_LE(cache.GetKeptPictures(), 9u);
        }
        // Pictures were taken for other chunks and drawn again.
        EXPECT_GT(static_cast<std::size_t>(cache.GetChunkRenders()), cache.GetKeptPictures());
    }
}

// The covers a tile set keeps when it is decoded are the ones its texture
// holds: every 16 px square classed as the driver's copy of it would be.
Texture::Cover CoverOf(const sf::Image& image, unsigned x, unsigned y) {
    bool clear = true, opaque = true, binary = true;
    for (unsigned py = 0; py < 16; ++py)
        for (unsigned px = 0; px < 16; ++px) {
            const sf::Uint8 a = image.getPixel(16 * x + px, 16 * y + py).a;
            clear = clear && a == 0;
            opaque = opaque && a == 255;
            binary = binary && (a == 0 || a == 255);
        }
    return clear ? Texture::Cover::Clear : opaque ? Texture::Cover::Opaque : binary ? Texture::Cover::Binary
                                                                          : Texture::Cover::Partial;
}

TEST_F(DrawCacheGlTest, ATileSetKeepsTheCoversOfItsPixels) {
    {
        SCOPED_TRACE("a picture of each kind of square, and a strip too narrow for one");
        sf::Image image;
        image.create(4 * 16 + 9, 16 + 5, sf::Color::Transparent);
        for (unsigned y = 0; y < image.getSize().y; ++y)
            for (unsigned x = 16; x < image.getSize().x; ++x) image.setPixel(x, y, sf::Color(200, 10, 10, 255));
        image.setPixel(32 + 7, 3, sf::Color::Transparent);      // binary
        image.setPixel(48 + 15, 15, sf::Color(1, 2, 3, 254));   // partial
        Texture texture(1);
        texture.KeepCovers(image);
        const struct {
            unsigned x, y;
            Texture::Cover cover;
        } cases[] = {{0, 0, Texture::Cover::Clear},   {1, 0, Texture::Cover::Opaque}, {2, 0, Texture::Cover::Binary},
                     {3, 0, Texture::Cover::Partial}, {4, 0, Texture::Cover::Partial}, {0, 1, Texture::Cover::Partial},
                     {1000, 1000, Texture::Cover::Partial}};
        for (const auto& c : cases)
            EXPECT_EQ(static_cast<int>(texture.GetCover(c.x, c.y)), static_cast<int>(c.cover)) << c.x << ", " << c.y;
    }
    for (const auto file : {TextureList::TileMap, TextureList::TileMapTest}) {
        SCOPED_TRACE(TextureList::GetPath(file));
        const Texture* tiles = TextureList::getTexture(file);
        const sf::Image shown = tiles->copyToImage();
        int wrong = 0, partial = 0;
        for (unsigned y = 0; y < shown.getSize().y / 16; ++y)
            for (unsigned x = 0; x < shown.getSize().x / 16; ++x) {
                wrong += tiles->GetCover(x, y) != CoverOf(shown, x, y) ? 1 : 0;
                partial += tiles->GetCover(x, y) == Texture::Cover::Partial ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0);
        // The game's tile set is not all of one kind (the test one is).
        if (file == TextureList::TileMap) {
            EXPECT_GT(partial, 0);
            EXPECT_LT(partial, static_cast<int>(shown.getSize().x / 16 * (shown.getSize().y / 16)));
        }
    }
}

// A layer of width x height tiles of cell 1, without a texture, where
// `where` says so.
std::unique_ptr<TileMap> SolidLayer(unsigned width, unsigned height, sf::Color tint, const std::function<bool(unsigned)>& where) {
    std::vector<std::vector<int>> grid(2 * width, std::vector<int>(2 * height, 0));
    for (unsigned x = 0; x < 2 * width; ++x)
        if (where(x / 2))
            for (unsigned y = 0; y < 2 * height; ++y) grid[x][y] = 1;
    std::vector<int*> columns;
    for (auto& column : grid) columns.push_back(column.data());
    auto layer = std::make_unique<TileMap>();
    layer->load(columns.data(), width, height, tint);
    return layer;
}

TEST_F(DrawCacheGlTest, AChunkWithNothingToPictureTakesNoPlace) {
    // Four chunks in a row, two places: chunks 0 and 2 opaque, chunk 1 of
    // two half transparent layers (no tile of it can be in a picture), chunk
    // 3 empty. Walking from the first two chunks to the last two and back
    // needs no picture drawn again.
    const unsigned width = 40, height = 8;
    TileLayerCache cache(320, 256, 2, 1);
    cache.AddLayer(SolidLayer(width, height, sf::Color(90, 120, 60), [](unsigned x) { return x < 10 || (x >= 20 && x < 30); }));
    for (const sf::Color tint : {sf::Color(200, 30, 30, 128), sf::Color(30, 30, 200, 100)})
        cache.AddLayer(SolidLayer(width, height, tint, [](unsigned x) { return x >= 10 && x < 20; }));
    int rendersBefore = 0;
    for (const float centre : {320.f, 960.f, 320.f, 960.f}) {
        SCOPED_TRACE(centre);
        sf::View view = m_target.getDefaultView();
        view.setCenter(centre, 240.f);
        const sf::Image oneByOne = CachePicture(cache, view, false);
        EXPECT_EQ(Differences(CachePicture(cache, view, true), oneByOne), 0);
        if (centre == 960.f) rendersBefore = cache.GetChunkRenders();
    }
    EXPECT_EQ(cache.GetChunkRenders(), 2);
    EXPECT_EQ(cache.GetChunkRenders(), rendersBefore);
    EXPECT_EQ(cache.GetKeptPictures(), 2u);
    EXPECT_EQ(cache.GetKeptLooseTiles(), 10u * height);
}

// A scene entered where only one chunk of tiles is in view: its first frame
// still draws the layers as they are and takes no picture texture (making one
// would lengthen that frame), the next one makes the picture.
TEST_F(DrawCacheGlTest, AFirstFrameWithOneChunkInViewMakesNoPicture) {
    TileLayerCache::ReleasePictures();
    const int made = TileLayerCache::GetPictureTexturesMade();
    TileLayerCache cache;
    cache.AddLayer(SolidLayer(10, 8, sf::Color(90, 120, 60), [](unsigned) { return true; }));
    const sf::View view = m_target.getDefaultView();
    const sf::Image first = CachePicture(cache, view, true);
    EXPECT_EQ(cache.GetChunkRenders(), 0);
    EXPECT_EQ(cache.GetPictureTexture(), nullptr);
    EXPECT_EQ(TileLayerCache::GetPictureTexturesMade(), made);
    const sf::Image second = CachePicture(cache, view, true);
    EXPECT_EQ(cache.GetChunkRenders(), 1);
    EXPECT_EQ(TileLayerCache::GetPictureTexturesMade(), made + 1);
    EXPECT_EQ(Differences(second, first), 0);
}

TEST_F(DrawCacheGlTest, PictureTexturesAreKeptForTheNextCacheAndReleasedOnRequest) {
    Texture* tiles = TextureList::getTexture(TextureList::TileMap);
    TileLayerCache::ReleasePictures();
    const int made = TileLayerCache::GetPictureTexturesMade();
    sf::View view = m_target.getDefaultView();
    view.setCenter(640.f, 480.f);
    // After a frame for each picture in view, every one shown is a picture.
    auto expectSame = [&](TileLayerCache& cache) {
        const sf::Image oneByOne = CachePicture(cache, view, false);
        // The first frame makes none, each after it one.
        for (int frame = 0; frame < 10; ++frame) CachePicture(cache, view, true);
        EXPECT_GE(cache.GetKeptPictures(), 9u);
        EXPECT_EQ(Differences(CachePicture(cache, view, true), oneByOne), 0);
    };
    {
        TileLayerCache first;
        AddRandomLayers(first, tiles, true, 7u);
        expectSame(first);
        EXPECT_EQ(TileLayerCache::GetPictureTexturesMade(), made + 1);
    }
    EXPECT_EQ(TileLayerCache::GetSparePictureTextures(), 1u);
    {
        // The texture kept, with the first cache's pictures in it, shows
        // only the second one's.
        TileLayerCache second;
        AddRandomLayers(second, tiles, false, 9u);
        expectSame(second);
        EXPECT_EQ(TileLayerCache::GetPictureTexturesMade(), made + 1);
        EXPECT_EQ(TileLayerCache::GetSparePictureTextures(), 0u);
        EXPECT_NE(second.GetPictureTexture(), nullptr);
        // Released under a cache that still draws: it makes a new one.
        TileLayerCache::ReleasePictures();
        EXPECT_EQ(second.GetPictureTexture(), nullptr);
        expectSame(second);
        EXPECT_EQ(TileLayerCache::GetPictureTexturesMade(), made + 2);
    }
    EXPECT_EQ(TileLayerCache::GetSparePictureTextures(), 1u);
    TileLayerCache::ReleasePictures();
    EXPECT_EQ(TileLayerCache::GetSparePictureTextures(), 0u);
}

TEST_F(DrawCacheGlTest, FlatRectanglesDrawWhatOutlinedShapesDraw) {
    struct Case {
        const char* name;
        sf::FloatRect rect;
        float thickness;
        sf::Color fill;
    };
    const Case cases[] = {
        {"bar", {200.f, 300.f, 100.f, 15.f}, 1.f, sf::Color(128, 128, 128)},
        {"clear inside", {40.f, 20.f, 200.f, 140.f}, 1.f, sf::Color::Transparent},
        {"thick", {333.f, 100.f, 57.f, 31.f}, 3.f, sf::Color(10, 200, 30, 180)},
        {"between pixels", {120.5f, 200.25f, 80.75f, 13.5f}, 1.f, sf::Color(128, 128, 128)},
        {"thin", {10.f, 400.f, 1.f, 30.f}, 1.f, sf::Color::Red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const sf::Vector2f shift : {sf::Vector2f(0.f, 0.f), sf::Vector2f(7.f, -3.f), sf::Vector2f(0.5f, 0.25f)}) {
            sf::Transform transform;
            transform.translate(shift);
            sf::RectangleShape shape({c.rect.width, c.rect.height});
            shape.setPosition(c.rect.left, c.rect.top);
            shape.setFillColor(c.fill);
            shape.setOutlineColor(sf::Color(214, 190, 140));
            shape.setOutlineThickness(c.thickness);
            const sf::Image shapes = Picture([&] {
#if defined(__SANITIZE_ADDRESS__)
                // Mesa keeps two small blocks from one of these draws, held
                // and allocated by the code it compiles for them, where no
                // stack can be traced to name the library.
                __lsan::ScopedDisabler driverBlocks;
#endif
                m_target.draw(shape, sf::RenderStates(transform));
            });
            std::vector<sf::Vertex> quads;
            flat::AddRect(quads, c.rect, c.fill);
            flat::AddOutline(quads, c.rect, c.thickness, sf::Color(214, 190, 140));
            const sf::Image flats =
                Picture([&] { m_target.draw(quads.data(), quads.size(), sf::Quads, sf::RenderStates(transform)); });
            EXPECT_EQ(Differences(flats, shapes), 0);
        }
    }
}

TEST_F(DrawCacheGlTest, BarsShowWhatNewBarsShowAfterEveryChange) {
    Entity fighter;
    fighter.InitAllAttributes(50, 30, 1, 1, 1, 1, 1);
    EntityBarsNode kept(&fighter);
    kept.setPosition(200.f, 200.f);
    struct Step {
        int hp, mp;
        bool numbers, mpBar;
    };
    const Step steps[] = {{50, 30, true, true}, {37, 30, true, true}, {37, 4, true, true},   {0, 0, true, true},
                          {999, 30, true, true}, {12, 7, false, true}, {12, 7, true, false}, {25, 15, true, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.hp) + " / " + std::to_string(step.mp));
        fighter.SetHp(step.hp);
        fighter.SetMp(step.mp);
        kept.ShowNumbers(step.numbers);
        kept.ShowMpBar(step.mpBar);
        EntityBarsNode fresh(&fighter);
        fresh.setPosition(200.f, 200.f);
        fresh.ShowNumbers(step.numbers);
        fresh.ShowMpBar(step.mpBar);
        const sf::Image before = Picture([&] { kept.draw(m_target, sf::Transform::Identity); });
        const sf::Image now = Picture([&] { fresh.draw(m_target, sf::Transform::Identity); });
        EXPECT_EQ(Differences(before, now), 0);
    }
}

// What a menu shows: its rows (name, value, usable), font size, colours and
// how far the selection moved down.
struct MenuState {
    std::vector<std::string> names;
    std::vector<std::string> values;
    std::vector<bool> usable;
    int fontSize = 20;
    sf::Color foreground = sf::Color::White;
    sf::Color background = sf::Color(60, 60, 90);
    int downs = 0;
};

void FillMenu(MenuNode& menu, const MenuState& state) {
    menu.ResetOptions();
    menu.SetMaxShownOptions(4);
    menu.SetFontSize(state.fontSize);
    menu.SetForegroundColor(state.foreground);
    menu.SetBackgroundColor(state.background);
    for (std::size_t i = 0; i < state.names.size(); ++i) {
        menu.AddOption(state.names[i], nullptr, state.usable[i]);
        if (!state.values[i].empty()) menu.AddValueToOption(static_cast<int>(i), state.values[i]);
    }
    for (int i = 0; i < state.downs; ++i) menu.MoveDown();
}

TEST_F(DrawCacheGlTest, AMenuShowsWhatANewMenuShowsAfterEveryChange) {
    MenuState state;
    state.names = {"Leather Vest", "Steel Sword", "Cloak of Renewal", "Short Sword", "Ranger Cloak", "Flame Blade"};
    state.values = {"12", "7", "", "120", "3", "45"};
    state.usable = {true, true, true, false, true, true};
    MenuNode kept(300);
    kept.setPosition(40.f, 30.f);
    FillMenu(kept, state);
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"as built", [] {}},
        {"a value changes", [&] { state.values[1] = "71"; kept.AddValueToOption(1, "71"); }},
        {"a row is no longer usable", [&] { state.usable[0] = false; kept.SetAvailableForOption(0, false); }},
        {"scrolled by two rows",
         [&] {
             state.downs = 5;
             for (int i = 0; i < 5; ++i) kept.MoveDown();
         }},
        {"larger letters",
         [&] {
             state.fontSize = 26;
             kept.SetFontSize(26);
             kept.SetMaxShownOptions(4);  // the background follows the rows only from here
         }},
        {"another colour", [&] { state.foreground = sf::Color::Yellow; kept.SetForegroundColor(sf::Color::Yellow); }},
        {"other rows, some the same",
         [&] {
             state.names = {"Steel Sword", "Dragon Mail", "Leather Vest", "Travel Cloak", "Chain Mail"};
             state.values = {"9", "", "12", "12", "1"};
             state.usable = {true, true, true, true, false};
             state.downs = 0;
             FillMenu(kept, state);
         }},
        {"fewer rows than before", [&] {
             state.names = {"Chain Mail"};
             state.values = {"5"};
             state.usable = {true};
             FillMenu(kept, state);
         }},
    };
    sf::Image previous;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        MenuNode fresh(300);
        fresh.setPosition(40.f, 30.f);
        FillMenu(fresh, state);
        const sf::Image shown = Picture([&] { kept.draw(m_target, sf::Transform::Identity); });
        const sf::Image expected = Picture([&] { fresh.draw(m_target, sf::Transform::Identity); });
        EXPECT_EQ(Differences(shown, expected), 0);
        // Each step changes the picture, so a menu that kept its old texts fails.
        if (previous.getSize().x > 0) {
            EXPECT_GT(Differences(shown, previous), 0);
        }
        previous = shown;
    }
}

TEST_F(DrawCacheGlTest, ATransparentMenuBackgroundLeftOutChangesNoPixel) {
    MenuState state;
    state.names = {"Ann", "Bob", "Cid"};
    state.values = {"1", "", "3"};
    state.usable = {true, true, true};
    state.background = sf::Color::Transparent;
    MenuNode menu(200);
    menu.setPosition(100.f, 100.f);
    FillMenu(menu, state);
    menu.SetOutlineColor(sf::Color::Transparent);
    sf::RectangleShape background(sf::Vector2f(200.f, static_cast<float>(3 * menu.GetLineHeight())));
    background.setPosition(100.f, 100.f);
    background.setFillColor(sf::Color::Transparent);
    background.setOutlineColor(sf::Color::Transparent);
    background.setOutlineThickness(1.f);
    const sf::Image without = Picture([&] { menu.draw(m_target, sf::Transform::Identity); });
    const sf::Image with = Picture([&] {
        m_target.draw(background);
        menu.draw(m_target, sf::Transform::Identity);
    });
    EXPECT_EQ(Differences(without, with), 0);
    // An outline that shows is still drawn.
    menu.SetOutlineColor(sf::Color::Red);
    const sf::Image outlined = Picture([&] { menu.draw(m_target, sf::Transform::Identity); });
    EXPECT_GT(Differences(without, outlined), 0);
}

TEST_F(DrawCacheGlTest, AnAnimatedFigureShowsWhatItsSpriteShowsWhereverTheViewIs) {
    Texture* sheet = TextureList::getTexture(TextureList::Enemy);
    sf::Sprite sprite(*sheet, sf::IntRect(0, 0, 32, 32));
    AnimatedNode figure(&sprite, sheet->GetNumberAnimationSteps());
    figure.Tick(0.3f);  // not the first frame
    figure.setPosition(1000.f, 800.f);
    // The same draw without leaving anything out.
    auto direct = [&] {
        sf::RenderStates states(figure.getGlobalTransform());
        if (figure.HasShader()) {
            sf::Shader* shader = ShaderList::GetShader(ShaderList::SpriteSheetAnimation);
            shader->setUniform("frameId", static_cast<float>(figure.GetFrameId()));
            shader->setUniform("numberFrames", static_cast<float>(figure.GetNumberFrames()));
            states.shader = shader;
        }
        m_target.draw(figure.GetSprite(), states);
    };
    // The view's centre: the figure (1000..1032, 800..832) inside, over each
    // edge, just outside, and touching an edge from outside.
    const sf::Vector2f centres[] = {{1016.f, 816.f}, {700.f, 816.f},   {1330.f, 816.f},  {1016.f, 580.f},
                                    {1016.f, 1060.f}, {1352.5f, 816.f}, {1016.f, 1072.f}, {1000.f - 320.f + 0.5f, 600.f},
                                    {660.f, 556.f}};
    for (const sf::Vector2f& centre : centres) {
        SCOPED_TRACE(std::to_string(centre.x) + ", " + std::to_string(centre.y));
        sf::View view = m_target.getDefaultView();
        view.setCenter(centre);
        const sf::Image culled = Picture([&] {
            m_target.setView(view);
            figure.draw(m_target, sf::Transform::Identity);
        });
        const sf::Image drawn = Picture([&] {
            m_target.setView(view);
            direct();
        });
        m_target.setView(m_target.getDefaultView());
        EXPECT_EQ(Differences(culled, drawn), 0);
    }
    // Inside the view the figure is really drawn.
    sf::View view = m_target.getDefaultView();
    view.setCenter(1016.f, 816.f);
    const sf::Image empty = Picture([] {});
    const sf::Image shown = Picture([&] {
        m_target.setView(view);
        figure.draw(m_target, sf::Transform::Identity);
    });
    m_target.setView(m_target.getDefaultView());
    EXPECT_GT(Differences(shown, empty), 0);
}

}  // namespace
