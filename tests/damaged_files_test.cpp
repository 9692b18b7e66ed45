// The files the game reads, damaged at scale: every truncation and thousands
// of seeded mutations of a real config and progress file. Each load must end
// (no hang), never allocate much more than the file holds, answer with the
// documented fallback, and change nothing when it fails. Writes killed with
// SIGKILL at random points must leave the old or the new file whole.
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/ArchiveFile.h"
#include "core/Configuration.h"
#include "core/FileOutcome.h"
#include "core/SaveArchive.h"
#include "game/GameController.h"
#include "game/PersistentProgress.h"
#include "map/MapFillVillage.h"
#include "tests/TestSupport.h"
#include "tests/support/Damage.h"

DEFINE_ALLOCATION_WATCH

namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

constexpr int kMutations = 3000;
using test::kAllocationCap;

// ---------------------------------------------------------------- config

class DamagedConfig : public ::testing::Test {
protected:
    test::ScratchDir m_dir;
};

const char* const kActions[] = {"move_up", "move_down", "move_right", "move_left",
                                "accept",  "cancel",    "minimap",    "action"};

TEST_F(DamagedConfig, EveryLoadFallsBackAndKeepsWhatIsIntact) {
    const std::string valid = ReadFile("data/config.txt");
    ASSERT_NE(valid.find("move_up = 73"), std::string::npos) << "the shipped config has changed";
    Configuration* config = Configuration::GetInstance();
    // The shipped values, as a clean load reads them.
    config->Reload();
    std::vector<int> shippedCodes;
    for (int a = 0; a < 8; ++a) shippedCodes.push_back(config->GetKeyCode(static_cast<Configuration::Keys>(a)));
    test::Deadline deadline(240);

    const int tried = test::ForEachDamage(valid, {19u, kMutations}, [&](const std::string& damaged) {
        WriteFile("data/config.txt", damaged);
        test::AllocationWatch::Arm();
        config->Reload();
        const float music = config->GetMusicVolume();
        const float sfx = config->GetSfxVolume();
        EXPECT_LE(test::AllocationWatch::Disarm(), kAllocationCap + damaged.size());
        for (const float volume : {music, sfx}) {
            EXPECT_TRUE(volume >= 0.f && volume <= 100.f) << volume;
        }
        const float wall = config->GetWallTransparency();
        EXPECT_TRUE(wall >= 0.f && wall <= 1.f) << wall;
        for (int a = 0; a < 8; ++a) {
            const auto action = static_cast<Configuration::Keys>(a);
            const sf::Keyboard::Key key = config->GetKey(action);
            EXPECT_TRUE(key == sf::Keyboard::Unknown || (key >= 0 && key < sf::Keyboard::KeyCount)) << key;
            EXPECT_EQ(config->GetDefaultKey(action), shippedCodes[static_cast<std::size_t>(a)])
                << "default keys never come from the file";
            // A binding line the damage left whole, and no other line naming
            // the action, still binds the shipped key.
            const std::string line = std::string(kActions[a]) + " = " + std::to_string(shippedCodes[a]) + "\n";
            const std::size_t at = damaged.find(line);
            const bool alone = at != std::string::npos && (at == 0 || damaged[at - 1] == '\n') &&
                               damaged.find(kActions[a]) == at &&
                               damaged.find(kActions[a], at + 1) == std::string::npos;
            if (alone) {
                EXPECT_EQ(config->GetKeyCode(action), shippedCodes[a]) << kActions[a];
            }
        }
        EXPECT_EQ(ReadFile("data/config.txt"), damaged) << "a load never writes the file";
        EXPECT_FALSE(fs::exists("data/temp.txt"));
    }, this).tried;
    std::cout << "config: " << tried << " damaged files loaded" << std::endl;
}

// ---------------------------------------------------------------- progress

class DamagedProgress : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories("saves");
        m_controller = GameController::getInstance();
        m_progress = m_controller->GetPersistentProgress();
    }
    // A real file: the game's own write of a state unlike the defaults.
    std::string WriteDistinct(int money) {
        *m_progress = PersistentProgress();
        m_progress->SetStartMoney(money);
        m_progress->SetStartMember(3);
        m_progress->SetShopLevel(2);
        m_progress->SetShopNrItems(5);
        m_progress->ClearedDungeon(4);
        m_progress->UnlockClass(CharacterClass::Thief);
        m_progress->UnlockClass(CharacterClass::Wizard);
        return ReadFile(m_path);
    }
    bool InBounds(const PersistentProgress& p) {
        return p.GetStartMoney() >= 0 && p.GetStartMember() >= 1 &&
               p.GetStartMember() <= PersistentProgress::MaxStartMember && p.GetShopLevel() >= 1 &&
               p.GetShopLevel() <= PersistentProgress::MaxShopLevel && p.GetShopNrItems() >= 1 &&
               p.GetShopNrItems() <= PersistentProgress::MaxShopNrItems && p.GetNrDungeonsCleared() >= 0 &&
               !p.GetUnlockedClasses().empty();
    }

    test::ScratchDir m_dir;
    GameController* m_controller = nullptr;
    PersistentProgress* m_progress = nullptr;
    const std::string m_path = "saves/progress.data";
};

TEST_F(DamagedProgress, EveryLoadRejectsWhollyOrLoadsInBounds) {
    const std::string valid = WriteDistinct(340);
    ASSERT_GT(valid.size(), 30u);
    const PersistentProgress before = *m_progress;
    test::Deadline deadline(240);
    int rejected = 0;

    const int tried = test::ForEachDamage(valid, {1919u, kMutations}, [&](const std::string& damaged) {
        *m_progress = before;
        WriteFile(m_path, damaged);
        fs::remove(m_path + ".bad");
        testing::internal::CaptureStdout();
        test::AllocationWatch::Arm();
        m_controller->LoadProgress();
        const std::size_t largest = test::AllocationWatch::Disarm();
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_LE(largest, kAllocationCap + damaged.size());
        if (fs::exists(m_path + ".bad")) {
            ++rejected;
            EXPECT_TRUE(*m_progress == before) << "a failed load changed the progress";
            EXPECT_EQ(ReadFile(m_path + ".bad"), damaged);
            EXPECT_FALSE(fs::exists(m_path));
            EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        } else {
            EXPECT_EQ(output, "");
            EXPECT_EQ(ReadFile(m_path), damaged) << "a good load leaves the file";
            EXPECT_TRUE(InBounds(*m_progress));
            // What loaded writes and loads again as the same.
            const PersistentProgress loaded = *m_progress;
            m_progress->SaveChanges();
            m_controller->LoadProgress();
            EXPECT_TRUE(*m_progress == loaded);
        }
    }, this).tried;
    std::cout << "progress: " << tried << " damaged files loaded, " << rejected << " rejected" << std::endl;
    EXPECT_GT(rejected, tried / 4);
}

// A child writes two states in turn as fast as it can; it is killed at a
// random moment, over and over. The file must always be one of the two whole
// files (or the first one, before any write), and must load.
TEST_F(DamagedProgress, WritesKilledAtRandomLeaveAWholeFile) {
    const std::string first = WriteDistinct(111);
    const PersistentProgress stateA = *m_progress;
    const std::string second = WriteDistinct(222222);
    const PersistentProgress stateB = *m_progress;
    ASSERT_NE(first, second);
    WriteFile(m_path, first);
    test::Deadline deadline(240);
    std::mt19937 random(77u);
    constexpr int kKills = 200;
    int sawFirst = 0, sawSecond = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        ASSERT_TRUE(test::KillWriterAtRandom(random, [&] {
            *m_progress = stateB;
            m_progress->SaveChanges();
            *m_progress = stateA;
            m_progress->SaveChanges();
        })) << "the writer ended by itself";
        const std::string now = ReadFile(m_path);
        ASSERT_TRUE(now == first || now == second) << "kill " << kill << " left " << now.size() << " bytes";
        (now == first ? sawFirst : sawSecond)++;
        // The next start reads it.
        *m_progress = PersistentProgress();
        testing::internal::CaptureStdout();
        m_controller->LoadProgress();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_TRUE(*m_progress == (now == first ? stateA : stateB));
        // A temporary file left by the kill is harmless: the next write
        // replaces it, and there is only ever the one.
        for (const auto& entry : fs::directory_iterator("saves")) {
            const std::string name = entry.path().filename().string();
            ASSERT_TRUE(name == "progress.data" || name == "progress.data.tmp") << name;
        }
    }
    std::cout << "progress: " << kKills << " writes killed, " << sawFirst << " left the first file, " << sawSecond
              << " the second" << std::endl;
    EXPECT_GT(sawFirst, 0);
    EXPECT_GT(sawSecond, 0);
}

// ---------------------------------------------------------------- class names

// cereal reads the class name of a polymorphic pointer itself, not through
// the game's loaders: a damaged length there is refused against the bytes
// left too, before anything is allocated.
TEST(DamagedClassName, AHugeLengthIsRefusedWithoutAllocating) {
    std::ostringstream out(std::ios::binary);
    {
        SaveArchive::Output ar(out);
        std::unique_ptr<MapFill> fill = std::make_unique<MapFillVillage>();
        ar(fill);
    }
    const std::string valid = out.str();
    const std::size_t name = valid.find("MapFillVillage");
    ASSERT_NE(name, std::string::npos);
    ASSERT_GE(name, 8u);
    {
        std::unique_ptr<MapFill> read;
        SaveArchive::InputFile file(valid);
        file.Archive()(read);
        ASSERT_TRUE(read);
    }
    const std::uint64_t left = valid.size() - name;
    for (const std::uint64_t length : {left + 1, std::uint64_t{1} << 26, ~std::uint64_t{0}}) {
        std::string damaged = valid;
        std::memcpy(&damaged[name - 8], &length, 8);
        std::unique_ptr<MapFill> read;
        test::AllocationWatch::Arm();
        EXPECT_THROW(
            {
                SaveArchive::InputFile file(damaged);
                file.Archive()(read);
            },
            cereal::Exception)
            << length;
        EXPECT_LE(test::AllocationWatch::Disarm(), kAllocationCap) << length;
        EXPECT_FALSE(read);
    }
}

}  // namespace
