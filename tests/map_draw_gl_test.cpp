// The walkable maps draw the same pixels from their chunk pictures as from
// every quad of every layer drawn each frame: dungeon levels of each layout
// and wall style and the village, with the camera on the hero and with views
// at fractional places. Their minimaps show what their pictures hold after
// every reveal, also when cells were revealed while the minimap was hidden.
// A chunk is drawn once per load while it stays kept, and walking the whole
// level keeps no more pictures than the cache holds.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/PassiveEffect.h"
#include "core/CRandom.h"
#include "core/Configuration.h"
#include "map/MapFillDungeon.h"
#include "map/MapFillVillage.h"
#include "map/TileLayerCache.h"
#include "map/TileMap.h"
#include "party/PartyMember.h"
#include "presentation/AnimatedNode.h"
#include "presentation/Node.h"
#include "scenes/SceneManagerDungeon.h"
#include "scenes/SceneManagerVillage.h"
#include "tests/BattleScreen.h"
#include "tests/MapTestLevel.h"

namespace {

using Mode = TileMap::DrawMode;

const sf::IntRect kWindow(0, 0, 640, 480);

struct MapCase {
    const char* name;
    std::function<SceneManagerMoveable*()> make;
};

const MapCase kMaps[] = {
    {"cave level, walls above",
     [] {
         return new SceneManagerDungeon(100, 70, 4242u, 1, nullptr, new MapFillDungeon(), Enums::CellularAutomata,
                                        true);
     }},
    {"rooms level, walls above",
     [] {
         return new SceneManagerDungeon(100, 70, 777u, 2, nullptr, new MapFillDungeon2(), Enums::ConnectedRooms,
                                        true);
     }},
    {"ice cave level, walls below",
     [] {
         return new SceneManagerDungeon(100, 70, 31u, 1, nullptr, new MapFillIceDungeon(), Enums::CellularAutomata,
                                        false);
     }},
    {"first dungeon's level", [] {
         return new SceneManagerDungeon(40, 30, 9u, 1, nullptr, new MapFillDungeon(), Enums::CellularAutomata, true);
     }},
    {"village", [] { return new SceneManagerVillage(30, 20, 17u, new MapFillVillage()); }},
};

class MapDrawGlTest : public test::BattleScreen {
protected:
    void SetUp() override {
        BattleScreen::SetUp();
        if (IsSkipped() || !m_controller) return;
        auto* hero = new PartyMember();
        hero->SetName("Aldo");
        hero->SetTeamId(0);
        hero->InitAllAttributes(30, 20, 5, 5, 5, 5, 5);
        party()->AddPartyMember(hero);
        m_hero = hero;
        m_minimapShown = Configuration::GetInstance()->ShowMinimap();
        Configuration::GetInstance()->ShowMinimap(true);
    }
    void TearDown() override {
        if (m_controller) Configuration::GetInstance()->ShowMinimap(m_minimapShown);
        BattleScreen::TearDown();
    }
    // The scene's picture with its layers drawn one way (from the chunk
    // pictures, or each layer by itself): through its own camera, or with
    // the world seen from centre.
    sf::Image Frame(SceneManagerMoveable& scene, bool cached, Mode mode, const sf::Vector2f* centre = nullptr) {
        for (int layer = 0; layer < 7; ++layer) scene.GetTileMap(layer)->SetDrawMode(mode);
        scene.GetLayerCache(false)->SetCached(cached);
        scene.GetLayerCache(true)->SetCached(cached);
        m_target.clear(sf::Color(10, 20, 30));
        if (centre) {
            sf::View view = m_target.getDefaultView();
            view.setCenter(*centre);
            m_target.setView(view);
            scene.DrawScene();
            m_target.setView(m_target.getDefaultView());
            scene.DrawGui();
        } else {
            scene.Draw();
        }
        m_target.display();
        return m_target.getTexture().copyToImage();
    }
    // The chunk pictures and the culled layers against every quad of every
    // layer; returns that picture.
    sf::Image ExpectSamePicture(SceneManagerMoveable& scene, const sf::Vector2f* centre) {
        const sf::Image whole = Frame(scene, false, Mode::Whole, centre);
        EXPECT_EQ(test::Differences(Frame(scene, true, Mode::Batched, centre), whole, kWindow), 0) << "chunks";
        EXPECT_EQ(test::Differences(Frame(scene, false, Mode::Batched, centre), whole, kWindow), 0) << "culled";
        return whole;
    }
    static void ExpectMinimapShowsItsImage(const SceneManagerMoveable& scene) {
        const sf::Image shown = scene.GetMinimapTexture().copyToImage();
        const sf::Image& image = scene.GetMinimapImage();
        ASSERT_EQ(shown.getSize(), image.getSize());
        EXPECT_EQ(test::Differences(shown, image, sf::IntRect(0, 0, image.getSize().x, image.getSize().y)), 0);
    }
    static void PutHero(SceneManagerMoveable& scene, float x, float y) {
        scene.GetHero()->setPosition(x, y);
        scene.UpdateCamPosition();
        scene.UpdateMinimap();
    }

    PartyMember* m_hero = nullptr;
    bool m_minimapShown = true;
    maptest::QuietOutput m_quiet;
};

TEST_F(MapDrawGlTest, CachedLayersDrawWhatEveryQuadDrawsWhereverTheCameraIs) {
    for (const MapCase& map : kMaps) {
        SCOPED_TRACE(map.name);
        std::unique_ptr<SceneManagerMoveable> scene(map.make());
        const sf::Vector2f start = scene->GetHeroPosition();
        const float right = scene->GetMap().GetWidth() * 32.f, bottom = scene->GetMap().GetHeight() * 32.f;
        // The hero's place: the camera follows it to the pixel, and stops
        // at the map's edges.
        const sf::Vector2f heroPlaces[] = {start,          start + sf::Vector2f(37.5f, 0.25f),
                                           {0.f, 0.f},     {right - 33.f, bottom - 37.f},
                                           {right / 2.f, 5.75f}, {10.f, bottom / 2.f + 0.5f}};
        for (const sf::Vector2f& place : heroPlaces) {
            SCOPED_TRACE("hero at " + std::to_string(place.x) + ", " + std::to_string(place.y));
            PutHero(*scene, place.x, place.y);
            const sf::Image picture = ExpectSamePicture(*scene, nullptr);
            // The camera stays over the map: tiles show.
            EXPECT_LT(test::PixelsOfColour(picture, kWindow, sf::Color(10, 20, 30)), 640 * 480 * 3 / 4);
            ExpectMinimapShowsItsImage(*scene);
        }
        // Views between pixels and across the map's edges.
        const sf::Vector2f centres[] = {{320.5f, 240.5f},
                                        {640.5f, 480.5f},
                                        {960.25f, 719.75f},
                                        {1280.f + 0.125f, 960.f + 0.375f},
                                        {right / 2.f + 0.25f, bottom / 2.f + 0.75f},
                                        {right / 3.f + 0.5f, bottom / 3.f},
                                        {right - 100.3f, bottom - 50.6f},
                                        {-200.5f, 130.25f},
                                        {right / 2.f, bottom + 100.5f}};
        for (const sf::Vector2f& centre : centres) {
            SCOPED_TRACE("view at " + std::to_string(centre.x) + ", " + std::to_string(centre.y));
            ExpectSamePicture(*scene, &centre);
        }
    }
}

TEST_F(MapDrawGlTest, TheMinimapShowsEveryRevealedCellAfterBeingHidden) {
    std::unique_ptr<SceneManagerMoveable> scene(kMaps[0].make());
    Node* minimap = scene->GetMinimapNode();
    PutHero(*scene, 300.f, 300.f);
    ExpectMinimapShowsItsImage(*scene);
    // Cells revealed while hidden come with the next reveal after showing.
    minimap->setVisibility(false);
    PutHero(*scene, 600.f, 340.f);
    PutHero(*scene, 900.f, 700.f);
    minimap->setVisibility(true);
    scene->UpdateMinimap();
    ExpectMinimapShowsItsImage(*scene);
    // The whole map, revealed while hidden, shows once shown again.
    minimap->setVisibility(false);
    auto reveal = std::make_shared<PassiveEffect>(-1, nullptr, true);
    reveal->SetShowCompleteMap(true);
    m_hero->AddPassiveEffect(reveal);
    scene->UpdateMinimap();
    minimap->setVisibility(true);
    scene->UpdateMinimap();
    ExpectMinimapShowsItsImage(*scene);
}

TEST_F(MapDrawGlTest, AChunkIsDrawnOncePerLoadAndWalkingTheLevelKeepsFewPictures) {
    std::unique_ptr<SceneManagerMoveable> scene(kMaps[1].make());
    TileLayerCache* below = scene->GetLayerCache(false);
    const float right = scene->GetMap().GetWidth() * 32.f, bottom = scene->GetMap().GetHeight() * 32.f;
    // To and fro over a few steps: after the first round trip every chunk
    // on the way and near it is kept and none is drawn again.
    auto walk = [&](int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            const float along = static_cast<float>(frame % 40) / 39.f;
            const float there = frame / 40 % 2 == 0 ? along : 1.f - along;
            PutHero(*scene, 700.f + 100.f * there, 600.f + 50.f * there);
            Frame(*scene, true, Mode::Batched);
        }
    };
    walk(80);
    const int drawn = below->GetChunkRenders();
    EXPECT_GT(drawn, 0);
    walk(160);
    EXPECT_EQ(below->GetChunkRenders(), drawn);

    // A layer loaded again is drawn again, and only in view (nine chunks
    // at most).
    scene->GetMap().writeToTileMap(*scene->GetTileMap(0), 0, sf::Color::White);
    Frame(*scene, true, Mode::Batched);
    EXPECT_GT(below->GetChunkRenders(), drawn);
    EXPECT_LE(below->GetChunkRenders(), drawn + 9);

    // Walking every row of the level: the pictures kept stay within the
    // cache, and a place seen again still shows what its layers draw.
    int row = 0;
    for (float y = 0.f; y < bottom; y += 150.f, ++row)
        for (float x = 0.f; x < right; x += 150.f) {
            PutHero(*scene, row % 2 == 0 ? x : right - x, y);
            Frame(*scene, true, Mode::Batched);
        }
    // At most 16 chunks under the figures and 16 over them.
    EXPECT_LE(below->GetKeptPictures(), 16u);
    EXPECT_LE(scene->GetLayerCache(true)->GetKeptPictures(), 16u);
    PutHero(*scene, 700.f, 600.f);
    ExpectSamePicture(*scene, nullptr);
}

// Prepared at the start, a first map scene makes no texture of its own, and
// the preparation leaves nothing behind on the target and no draw of the
// generator taken.
TEST_F(MapDrawGlTest, PreparedResourcesLeaveTheTargetClearAndSpareTheFirstSceneItsTextures) {
    TileLayerCache::ReleasePictures();
    const int made = TileLayerCache::GetPictureTexturesMade();
    CRandom::Srand(55u);
    const int unprepared = CRandom::Rand();
    CRandom::Srand(55u);
    m_target.clear(sf::Color(200, 100, 50));
    SceneManagerMoveable::PrepareResources(m_target);
    EXPECT_EQ(CRandom::Rand(), unprepared);
    m_target.display();
    const sf::Image left = m_target.getTexture().copyToImage();
    sf::Image black;
    black.create(640, 480, sf::Color::Black);
    EXPECT_EQ(test::Differences(left, black, kWindow), 0);
    EXPECT_EQ(TileLayerCache::GetPictureTexturesMade(), made + 2);
    EXPECT_EQ(TileLayerCache::GetSparePictureTextures(), 2u);

    std::unique_ptr<SceneManagerMoveable> scene(kMaps[4].make());
    PutHero(*scene, 400.f, 300.f);
    for (int frame = 0; frame < 12; ++frame) Frame(*scene, true, Mode::Batched);
    EXPECT_GT(scene->GetLayerCache(false)->GetKeptPictures(), 0u);
    EXPECT_GT(scene->GetLayerCache(true)->GetKeptPictures(), 0u);
    EXPECT_EQ(TileLayerCache::GetPictureTexturesMade(), made + 2);
    EXPECT_EQ(TileLayerCache::GetSparePictureTextures(), 0u);
    scene.reset();
    TileLayerCache::ReleasePictures();
}

}  // namespace
