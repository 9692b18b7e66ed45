// The lasting progress read at a start through the game's own file calls,
// one of them failed on purpose, then played as a player plays it: a new
// journey's hero choice, a dungeon's clear and a second one, a Continue,
// Quit, and the next start. A read that fails once costs nothing; one that
// fails all the while leaves the file as it was, and the player is told,
// once, before the journey starts. And the boxes of the save file that must
// say what is so: a save gone before its read, an interrupted look at the
// open save, a failed write named by the player's file, a Continue whose
// look fails.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/ArchiveFile.h"
#include "core/FileOutcome.h"
#include "core/Localization.h"
#include "core/RegularFile.h"
#include "game/GameController.h"
#include "game/PersistentProgress.h"
#include "presentation/MenuNode.h"
#include "presentation/MenuNodeOption.h"
#include "presentation/TextNode.h"
#include "scenes/SceneManagerChooseHero.h"
#include "scenes/SceneManagerGameMenu.h"
#include "scenes/SceneManagerMainMenu.h"
#include "scenes/SceneManagerMessage.h"
#include "scenes/SceneManagerVillage.h"
#include "tests/MessageStack.h"
#include "tests/TestSupport.h"
#include "tests/support/FailingRead.h"
#include "tests/support/FailingWrite.h"
#include "tests/support/SavedGame.h"

namespace {

namespace fs = std::filesystem;
const char* const kProgress = "saves/progress.data";
const char* const kProgressBad = "saves/progress.data.bad";
const char* const kSave = test::kSaveFile;

std::string Int32(std::int32_t v) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xff);
    return out;
}

// A progress file as the game writes it.
std::string ProgressFile(std::int32_t money, std::int32_t members, std::int32_t shopLevel, std::int32_t shopItems,
                         std::int32_t cleared, const std::vector<std::int32_t>& classes) {
    std::string bytes(1, '\1');
    bytes += Int32(1);
    for (std::int32_t v : {money, members, shopLevel, shopItems, cleared}) bytes += Int32(v);
    const std::uint64_t count = classes.size();
    for (int i = 0; i < 8; ++i) bytes += static_cast<char>((count >> (8 * i)) & 0xff);
    for (std::int32_t c : classes) bytes += Int32(c);
    return bytes;
}

// A returning player's: 340 gold, 3 heroes, shop 4 with 5 items, 3 dungeons
// cleared, five classes (paladin, mage, cleric, barbarian, thief).
const std::vector<std::int32_t> kRichClasses{0, 1, 2, 3, 4};
std::string RichProgress() { return ProgressFile(340, 3, 4, 5, 3, kRichClasses); }

std::string Text(const std::string& key, std::vector<std::string> words = {}) {
    return Localization::GetInstance()->GetLocalizationWithStrings(key, &words);
}

using test::MessageText;

// The beginning every box on an unread progress file has.
std::string NotReadOpening() {
    const std::string words = Text("progress.not_read.new", {"", ""});
    return words.substr(0, words.find(':'));
}

// One failure of a system call of the progress read at the start.
struct ReadFailure {
    const char* name;
    const char* call;  // "open", "read", "fstat"
    int error;         // EINTR: past its retries
    const char* reason;
    bool lasting;      // the whole run, not only the start's read
};

std::string CaseName(const ::testing::TestParamInfo<ReadFailure>& info) { return info.param.name; }

class ProgressRead : public test::SaveFixture {
protected:
    void SetUp() override {
        SaveFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        fs::remove_all("saves");
        fs::create_directories("saves");
    }

    // A start of the program, the main menu up.
    SceneManagerMainMenu* Start() {
        m_controller->ResetToProgramStart();
        auto* menu = new SceneManagerMainMenu();
        m_controller->LoadSceneManager(menu);
        m_keys.Frames();
        return menu;
    }
    // The calls of the failure, failing from the first.
    static std::unique_ptr<test::FailingRead> Failing(const ReadFailure& failure) {
        const std::size_t calls = failure.lasting ? 10000 : 1;
        // An interruption fails once it comes once more than it is retried.
        const std::size_t each = failure.error == EINTR ? RegularFile::MaxInterrupts + 1 : 1;
        return std::make_unique<test::FailingRead>(std::string(failure.call) + " " + kProgress,
                                                   std::vector<int>(calls * each, failure.error), 1);
    }
    static std::string Reason(const ReadFailure& failure) {
        if (std::strcmp(failure.reason, "file.read_error.other") == 0)
            return Text(failure.reason, {std::strerror(failure.error)});
        return Text(failure.reason);
    }
    std::string Top() { return MessageText(m_controller->GetActiveSceneManager()); }
    // Every message box on the stack, top first, one after the other.
    std::string Messages() {
        std::string texts;
        for (std::size_t i = m_controller->GetSceneCount(); i-- > 0;)
            if (!MessageText(m_controller->GetSceneAt(i)).empty()) texts += MessageText(m_controller->GetSceneAt(i)) + " | ";
        return texts;
    }
    // Boxes on the stack that say the progress could not be read.
    int NotReadBoxes() {
        int boxes = 0;
        for (std::size_t i = 0; i < m_controller->GetSceneCount(); ++i)
            boxes += MessageText(m_controller->GetSceneAt(i)).rfind(NotReadOpening(), 0) == 0;
        return boxes;
    }
    void CloseBox() {
        m_keys.Frames(40);
        m_keys.PressAction(Configuration::Accept);
        m_keys.Frames(2);
    }
    SceneManagerChooseHero* HeroChoice() {
        for (std::size_t i = m_controller->GetSceneCount(); i-- > 0;)
            if (auto* choice = dynamic_cast<SceneManagerChooseHero*>(m_controller->GetSceneAt(i))) return choice;
        return nullptr;
    }
    static std::set<int> Unlocked(const SceneManagerChooseHero& choice) {
        std::set<int> classes;
        for (int i = 0; i < SceneManagerChooseHero::ClassCount; ++i)
            if (choice.IsUnlocked(i)) classes.insert(i);
        return classes;
    }
    // The hero choice's accept: the village of the new journey on top.
    void ChooseTheFirstHero() {
        m_keys.PressAction(Configuration::Accept);
        m_keys.Frames(2);
        ASSERT_NE(dynamic_cast<SceneManagerVillage*>(m_controller->GetActiveSceneManager()), nullptr)
            << "no village after the hero choice";
    }
    // A one-level first dungeon cleared, its boxes left for the village;
    // the messages of its end.
    std::string ClearTheFirstDungeon(unsigned int seed) {
        StartDungeon(1, 1, seed);
        Down();
        Down();
        m_keys.Frames();
        std::string top = Messages();
        m_controller->QuitTo(SceneManager::Village);
        m_keys.Frames();
        EXPECT_EQ(m_controller->GetActiveSceneManager()->GetType(), SceneManager::Village);
        return top;
    }
    std::set<CharacterClass::CharacterClassEnum> Classes(std::initializer_list<int> numbers) {
        std::set<CharacterClass::CharacterClassEnum> classes;
        for (int number : numbers) classes.insert(static_cast<CharacterClass::CharacterClassEnum>(number));
        return classes;
    }
    PersistentProgress& Progress() { return *m_controller->GetPersistentProgress(); }
    bool FilesBeside(const std::string& prefix) {
        for (const auto& entry : fs::directory_iterator("saves"))
            if (entry.path().filename().string().rfind(prefix, 0) == 0 &&
                entry.path().filename().string() != prefix)
                return true;
        return false;
    }
};

class ProgressReadAtStart : public ProgressRead, public ::testing::WithParamInterface<ReadFailure> {};

// The one failure of the start's read (or every read of the run), then a
// new journey: its hero choice, a dungeon's first clear and a second one,
// the way back to the main menu, Quit, and the next start.
TEST_P(ProgressReadAtStart, CostsNothingOrIsToldOnceAndKeepsTheFile) {
    const ReadFailure& failure = GetParam();
    const std::string rich = RichProgress();
    test::WriteFile(kProgress, rich);
    std::unique_ptr<test::FailingRead> failing = Failing(failure);
    SceneManagerMainMenu* menu = Start();
    if (!failure.lasting) failing.reset();
    EXPECT_TRUE(m_controller->IsProgressUnread()) << "the start's read did not fail";
    EXPECT_EQ(m_controller->GetSceneCount(), 1u) << "a box at the start, before any journey";
    EXPECT_EQ(test::ReadFile(kProgress), rich);

    // New journey.
    menu->ChooseHero();
    m_keys.Frames();
    SceneManagerChooseHero* choice = HeroChoice();
    ASSERT_NE(choice, nullptr);
    if (!failure.lasting) {
        EXPECT_EQ(m_controller->GetActiveSceneManager(), choice) << "a box, though the progress was read: " << Top();
        EXPECT_EQ(Unlocked(*choice), std::set<int>(kRichClasses.begin(), kRichClasses.end()));
        EXPECT_FALSE(m_controller->IsProgressUnread());
    } else {
        const std::string values =
            Text("progress.values.new", {"0", Text("progress.values.one_hero"), Text("character_class.paladin"), "1",
                                         Text("progress.values.one_item"), Text("progress.values.none_cleared")});
        EXPECT_EQ(Top(), Text("progress.not_read.new", {Reason(failure), values}));
        if (failure.error == EIO && std::strcmp(failure.call, "open") == 0) Shoot("progress_not_read_new");
        EXPECT_EQ(NotReadBoxes(), 1);
        EXPECT_EQ(Unlocked(*choice), std::set<int>{0}) << "the hero choice offers what the box does not say";
        CloseBox();
        EXPECT_EQ(m_controller->GetActiveSceneManager(), choice);
    }
    ChooseTheFirstHero();
    if (HasFatalFailure()) return;
    Party* party = m_controller->getParty();
    EXPECT_EQ(party->GetMoney(), failure.lasting ? 0 : 340);
    EXPECT_EQ(party->GetAllPartyMembers()->size(), failure.lasting ? 1u : 3u);

    // The first clear and a second one.
    const std::string first = ClearTheFirstDungeon(99u);
    const std::string second = ClearTheFirstDungeon(98u);
    EXPECT_EQ(NotReadBoxes(), 0);
    if (!failure.lasting) {
        EXPECT_EQ(first.find(Text("dungeon.finished.start_money", {"100"})), std::string::npos)
            << "a first clear's start money handed out again: " << first;
        EXPECT_NE(first.find(Text("dungeon.finished.unlocked_class", {Text("character_class.vampire")})),
                  std::string::npos)
            << first;
        EXPECT_NE(second.find(Text("dungeon.finished.unlocked_class", {Text("character_class.wizard")})),
                  std::string::npos)
            << second;
        EXPECT_EQ(test::ReadFile(kProgress), ProgressFile(340, 3, 4, 5, 3, {0, 1, 2, 3, 4, 5, 6}));
        EXPECT_FALSE(m_controller->IsProgressUnsaved());
    } else {
        // What the journey was told it starts with: the start values.
        EXPECT_NE(first.find(Text("dungeon.finished.unlocked_class", {Text("character_class.mage")})),
                  std::string::npos)
            << first;
        EXPECT_EQ(test::ReadFile(kProgress), rich) << "the unread file is written over";
        EXPECT_TRUE(m_controller->IsProgressUnsaved());
        EXPECT_EQ(Progress().GetUnlockedClasses(), Classes({0, 1, 2}));
    }
    EXPECT_FALSE(FilesBeside("progress.data")) << "something kept beside the progress file";

    // The journey saved, which leaves for the main menu, and Quit.
    auto* gameMenu = new SceneManagerGameMenu();
    m_controller->LoadSceneManager(gameMenu);
    MenuFunctions::Save(gameMenu);
    if (failure.lasting) {
        EXPECT_EQ(Top(), Text("menu.save.finished") + " " + Text("progress.not_read.saved_journey", {Reason(failure)}));
    } else {
        EXPECT_EQ(Top(), Text("menu.save.finished"));
    }
    CloseBox();
    ASSERT_EQ(m_controller->GetActiveSceneManager()->GetType(), SceneManager::MainMenu);
    auto* mainMenu = dynamic_cast<SceneManagerMainMenu*>(m_controller->GetActiveSceneManager());
    MenuFunctions::Quit(mainMenu);
    if (failure.lasting) {
        EXPECT_EQ(Top(), Text("progress.quit_unread", {Reason(failure)}));
        if (failure.error == EIO && std::strcmp(failure.call, "open") == 0) Shoot("progress_quit_unread");
        CloseBox();
        MenuFunctions::Quit(mainMenu);
    }
    EXPECT_EQ(m_controller->GetActiveSceneManager(), mainMenu) << "a box at Quit: " << Top();
    EXPECT_EQ(NotReadBoxes(), 0);
    failing.reset();

    // The next start reads everything the file had, and what the journey
    // added where it was read.
    Start();
    EXPECT_FALSE(m_controller->IsProgressUnread());
    EXPECT_EQ(Progress().GetStartMoney(), 340);
    EXPECT_EQ(Progress().GetStartMember(), 3);
    EXPECT_EQ(Progress().GetShopLevel(), 4);
    EXPECT_EQ(Progress().GetShopNrItems(), 5);
    EXPECT_EQ(Progress().GetNrDungeonsCleared(), 3);
    EXPECT_EQ(Progress().GetUnlockedClasses(),
              failure.lasting ? Classes({0, 1, 2, 3, 4}) : Classes({0, 1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(FilesBeside("progress.data"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProgressReadAtStart,
    ::testing::Values(
        ReadFailure{"OpenDiskError", "open", EIO, "file.write_error.disk_error", false},
        ReadFailure{"OpenNoMemory", "open", ENOMEM, "file.write_error.out_of_memory", false},
        ReadFailure{"OpenNotAllowed", "open", EACCES, "file.read_error.not_allowed", false},
        ReadFailure{"OpenTooManyFiles", "open", EMFILE, "file.write_error.too_many_open", false},
        ReadFailure{"OpenInterrupted", "open", EINTR, "file.read_error.interrupted", false},
        ReadFailure{"ReadDiskError", "read", EIO, "file.write_error.disk_error", false},
        ReadFailure{"ReadNoMemory", "read", ENOMEM, "file.write_error.out_of_memory", false},
        ReadFailure{"ReadNotAllowed", "read", EACCES, "file.read_error.not_allowed", false},
        ReadFailure{"ReadTooManyFiles", "read", EMFILE, "file.write_error.too_many_open", false},
        ReadFailure{"ReadInterrupted", "read", EINTR, "file.read_error.interrupted", false},
        ReadFailure{"LookDiskError", "fstat", EIO, "file.write_error.disk_error", false},
        ReadFailure{"LookNoMemory", "fstat", ENOMEM, "file.write_error.out_of_memory", false},
        ReadFailure{"LookNotAllowed", "fstat", EACCES, "file.read_error.not_allowed", false},
        ReadFailure{"LookTooManyFiles", "fstat", EMFILE, "file.write_error.too_many_open", false},
        ReadFailure{"LookOverflow", "fstat", EOVERFLOW, "file.read_error.other", false},
        ReadFailure{"LookInterrupted", "fstat", EINTR, "file.read_error.interrupted", false},
        ReadFailure{"OpenDiskErrorAllRun", "open", EIO, "file.write_error.disk_error", true},
        ReadFailure{"OpenNoMemoryAllRun", "open", ENOMEM, "file.write_error.out_of_memory", true},
        ReadFailure{"OpenNotAllowedAllRun", "open", EACCES, "file.read_error.not_allowed", true},
        ReadFailure{"OpenTooManyFilesAllRun", "open", EMFILE, "file.write_error.too_many_open", true},
        ReadFailure{"OpenInterruptedAllRun", "open", EINTR, "file.read_error.interrupted", true},
        ReadFailure{"ReadDiskErrorAllRun", "read", EIO, "file.write_error.disk_error", true},
        ReadFailure{"ReadNoMemoryAllRun", "read", ENOMEM, "file.write_error.out_of_memory", true},
        ReadFailure{"ReadInterruptedAllRun", "read", EINTR, "file.read_error.interrupted", true},
        ReadFailure{"LookDiskErrorAllRun", "fstat", EIO, "file.write_error.disk_error", true},
        ReadFailure{"LookOverflowAllRun", "fstat", EOVERFLOW, "file.read_error.other", true},
        ReadFailure{"LookInterruptedAllRun", "fstat", EINTR, "file.read_error.interrupted", true}),
    CaseName);

// A journey continued over a progress file that could not be read at the
// start: read at the Continue when it reads then, with no box; otherwise
// told over the loaded game menu, once, before the journey goes on.
TEST_F(ProgressRead, AContinuedJourneyReadsTheProgressOrIsToldBeforeItGoesOn) {
    const std::string rich = RichProgress();
    for (const bool lasting : {false, true}) {
        SCOPED_TRACE(lasting ? "failing all the while" : "failing once");
        // A journey saved, then the program started again.
        test::WriteFile(kProgress, rich);
        Start();
        MakeParty(1);
        PushVillage(41u);
        OpenMenu();
        SaveBytes();
        const ReadFailure failure{"", "open", EIO, "file.write_error.disk_error", lasting};
        std::unique_ptr<test::FailingRead> failing = Failing(failure);
        SceneManagerMainMenu* menu = Start();
        if (!lasting) failing.reset();
        ASSERT_TRUE(m_controller->IsProgressUnread());
        ASSERT_TRUE(menu->GetMenu()->GetOption(0)->IsAvailable());
        m_keys.PressAction(Configuration::Accept);
        m_keys.Frames(2);
        ASSERT_TRUE(m_controller->IsLoadedFromSave());
        if (!lasting) {
            EXPECT_EQ(m_controller->GetActiveSceneManager()->GetType(), SceneManager::Menu) << Top();
            EXPECT_EQ(Progress().GetShopLevel(), 4);
            EXPECT_EQ(Progress().GetUnlockedClasses(), Classes({0, 1, 2, 3, 4}));
            continue;
        }
        const std::string values =
            Text("progress.values.continue", {Text("character_class.paladin"), "1", Text("progress.values.one_item"),
                                              Text("progress.values.none_cleared")});
        EXPECT_EQ(Top(), Text("progress.not_read.continue", {Reason(failure), values}));
        Shoot("progress_not_read_continue");
        EXPECT_EQ(NotReadBoxes(), 1);
        CloseBox();
        EXPECT_EQ(m_controller->GetActiveSceneManager()->GetType(), SceneManager::Menu);
        EXPECT_EQ(NotReadBoxes(), 0);
        EXPECT_EQ(test::ReadFile(kProgress), rich);
        EXPECT_FALSE(FilesBeside("progress.data"));
    }
}

// No progress file, as at a first start: no box, the start values, and the
// first clear writes the file. A damaged one: moved aside at the start as
// before, no box, and the first clear writes a new file beside it.
TEST_F(ProgressRead, NoFileOrADamagedOneStartsWithTheStartValuesAndNoBox) {
    const std::string damaged = RichProgress().substr(0, 20);
    for (const bool isDamaged : {false, true}) {
        SCOPED_TRACE(isDamaged ? "damaged" : "no file");
        fs::remove_all("saves");
        fs::create_directories("saves");
        if (isDamaged) test::WriteFile(kProgress, damaged);
        SceneManagerMainMenu* menu = Start();
        EXPECT_FALSE(m_controller->IsProgressUnread());
        if (isDamaged) {
            EXPECT_EQ(test::ReadFile(kProgressBad), damaged);
            EXPECT_FALSE(fs::exists(kProgress));
        }
        menu->ChooseHero();
        m_keys.Frames();
        SceneManagerChooseHero* choice = HeroChoice();
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(m_controller->GetActiveSceneManager(), choice) << "a box: " << Top();
        EXPECT_EQ(Unlocked(*choice), std::set<int>{0});
        ChooseTheFirstHero();
        if (HasFatalFailure()) return;
        EXPECT_EQ(m_controller->getParty()->GetMoney(), 0);
        ClearTheFirstDungeon(99u);
        EXPECT_EQ(test::ReadFile(kProgress), ProgressFile(100, 1, 1, 1, 1, {0, 1}));
        if (isDamaged) {
            EXPECT_EQ(test::ReadFile(kProgressBad), damaged);
        }
        EXPECT_FALSE(fs::exists(std::string(kProgressBad) + ".2"));
    }
}

// A change of the progress over an unread file before any journey told of
// it (none of the game's own: a test's) is told once, at the end of its
// frame, and writes nothing.
TEST_F(ProgressRead, AChangeOverAnUnreadFileBeforeAnyJourneyIsToldOnce) {
    const std::string rich = RichProgress();
    test::WriteFile(kProgress, rich);
    const ReadFailure failure{"", "open", EACCES, "file.read_error.not_allowed", true};
    std::unique_ptr<test::FailingRead> failing = Failing(failure);
    Start();
    ASSERT_TRUE(m_controller->IsProgressUnread());
    Progress().AddStartMoney(20);
    m_keys.Frames();
    EXPECT_EQ(Top(), Text("progress.not_read.changed", {Reason(failure)}));
    CloseBox();
    Progress().AddStartMoney(20);
    m_keys.Frames();
    EXPECT_EQ(Top(), "") << "told again";
    EXPECT_EQ(test::ReadFile(kProgress), rich);
    EXPECT_FALSE(FilesBeside("progress.data"));
}

// --- The save file's boxes ---------------------------------------------------

class SaveBoxes : public ProgressRead {
protected:
    // A saved journey in the village, and a new main menu over it.
    SceneManagerMainMenu* SavedJourney() {
        Start();
        MakeParty(1);
        PushVillage(23u);
        OpenMenu();
        m_saved = SaveBytes();
        test::ClearScenesAndParty(m_controller);
        auto* menu = new SceneManagerMainMenu();
        m_controller->LoadSceneManager(menu);
        m_keys.Frames();
        return menu;
    }
    std::string m_saved;
};

// The calls of the save's read with the file removed just before its open,
// as when it goes between the menu's look and the read.
class RemovedBeforeTheOpen {
public:
    explicit RemovedBeforeTheOpen(std::string path) {
        const SaveArchive::FileCalls& real = SaveArchive::SystemFileCalls();
        m_calls = real;
        m_calls.open = [&real, path](const char* opened, int flags, unsigned mode) {
            if (path == opened) fs::remove(path);
            return real.open(opened, flags, mode);
        };
        SaveArchive::SetFileCalls(&m_calls);
    }
    ~RemovedBeforeTheOpen() { SaveArchive::SetFileCalls(nullptr); }
    RemovedBeforeTheOpen(const RemovedBeforeTheOpen&) = delete;
    RemovedBeforeTheOpen& operator=(const RemovedBeforeTheOpen&) = delete;

private:
    SaveArchive::FileCalls m_calls;
};

// A save gone between the menu's look and the read is told as gone, and
// Continue is greyed at the next frame; nothing is kept aside.
TEST_F(SaveBoxes, ASaveGoneBeforeTheReadIsToldAsGone) {
    SceneManagerMainMenu* menu = SavedJourney();
    ASSERT_TRUE(menu->GetMenu()->GetOption(0)->IsAvailable());
    {
        RemovedBeforeTheOpen removed(kSave);
        m_keys.PressAction(Configuration::Accept);
    }
    EXPECT_EQ(Top(), Text("menu.continue.gone"));
    Shoot("continue_gone");
    EXPECT_FALSE(m_controller->IsLoadedFromSave());
    EXPECT_FALSE(FilesBeside("save.data"));
    CloseBox();
    ASSERT_EQ(m_controller->GetActiveSceneManager(), menu);
    EXPECT_FALSE(menu->GetMenu()->GetOption(0)->IsAvailable()) << "Continue offered for a save that is gone";
}

// The look at the open save interrupted is tried again as its open and its
// reads are: as often as it is retried it loads, and only once more is it
// told as interrupted again and again, the save kept and loaded at the next
// Continue.
TEST_F(SaveBoxes, AnInterruptedLookAtTheOpenSaveIsRetried) {
    const std::string look = std::string("fstat ") + kSave;
    for (const int interruptions : {1, RegularFile::MaxInterrupts, RegularFile::MaxInterrupts + 1}) {
        SCOPED_TRACE(std::to_string(interruptions) + " interruptions");
        SceneManagerMainMenu* menu = SavedJourney();
        {
            test::FailingRead failing(look, std::vector<int>(static_cast<std::size_t>(interruptions), EINTR), 1);
            m_keys.PressAction(Configuration::Accept);
            m_keys.Frames(2);
        }
        if (interruptions <= RegularFile::MaxInterrupts) {
            EXPECT_TRUE(m_controller->IsLoadedFromSave()) << Top();
            EXPECT_EQ(m_controller->GetActiveSceneManager()->GetType(), SceneManager::Menu);
            continue;
        }
        EXPECT_EQ(Top(), Text("menu.continue.not_read", {Text("file.read_error.interrupted")}));
        EXPECT_TRUE(test::ReadFile(kSave) == m_saved);
        EXPECT_FALSE(FilesBeside("save.data"));
        CloseBox();
        ASSERT_EQ(m_controller->GetActiveSceneManager(), menu);
        m_keys.PressAction(Configuration::Accept);
        m_keys.Frames(2);
        EXPECT_TRUE(m_controller->IsLoadedFromSave()) << "the next Continue does not load";
    }
}

// A failed Save names the save, never its temporary file, which it does not
// leave on the disk; the log names the temporary file. A failed progress
// write names the progress file the same way.
TEST_F(SaveBoxes, AFailedWriteNamesThePlayersFile) {
    SavedJourney();
    MakeParty(1);
    PushVillage(23u);
    auto* gameMenu = new SceneManagerGameMenu();
    m_controller->LoadSceneManager(gameMenu);
    SaveArchive::FileOutcome outcome;
    {
        test::FailingWrite failing(std::string("open ") + kSave + ".tmp", EMFILE);
        MenuFunctions::Save(gameMenu);
        outcome = m_controller->SaveToFile();
    }
    EXPECT_EQ(Top(), Text("menu.save.failed", {Text("file.write_error.too_many_open") + " (" + kSave + ")"}) + " " +
                         Text("menu.save.failed.kept"));
    Shoot("save_failed_named_by_the_save");
    EXPECT_EQ(outcome.Path(), kSave);
    EXPECT_NE(outcome.Detail().find(std::string(kSave) + ".tmp"), std::string::npos)
        << "the log does not name the temporary file: " << outcome.Detail();
    EXPECT_TRUE(test::ReadFile(kSave) == m_saved);
    EXPECT_FALSE(FilesBeside("save.data"));
    CloseBox();

    {
        test::FailingWrite failing(std::string("write ") + kProgress + ".tmp", ENOSPC);
        Progress().AddStartMoney(5);
    }
    m_keys.Frames();
    EXPECT_EQ(Top(), Text("progress.save_failed", {Text("file.write_error.disk_full") + " (" + kProgress + ")"}));
    EXPECT_FALSE(fs::exists(std::string(kProgress) + ".tmp"));
}

// Every look at the path (the one that opens nothing) failing for want of
// memory, and with `openFails` the first open of it with a disk error.
class LookFails {
public:
    LookFails(std::string path, bool openFails) {
        const SaveArchive::FileCalls& real = SaveArchive::SystemFileCalls();
        m_calls = real;
        m_calls.stat = [this, &real, path](const char* looked, struct stat* info) {
            if (path != looked) return real.stat(looked, info);
            ++m_looks;
            errno = ENOMEM;
            return -1;
        };
        m_calls.open = [this, &real, path, openFails](const char* opened, int flags, unsigned mode) {
            if (openFails && path == opened && !m_opened) {
                m_opened = true;
                errno = EIO;
                return -1;
            }
            return real.open(opened, flags, mode);
        };
        SaveArchive::SetFileCalls(&m_calls);
    }
    ~LookFails() { SaveArchive::SetFileCalls(nullptr); }
    LookFails(const LookFails&) = delete;
    LookFails& operator=(const LookFails&) = delete;
    int Looks() const { return m_looks; }

private:
    SaveArchive::FileCalls m_calls;
    int m_looks = 0;
    bool m_opened = false;
};

// A Continue press whose look at the save fails goes on to the read: it
// loads, or the read says why it cannot, with Continue still offered.
TEST_F(SaveBoxes, AContinuePressWhoseLookFailsLoadsOrSaysWhy) {
    for (const bool openFails : {false, true}) {
        SCOPED_TRACE(openFails ? "the open fails too" : "only the look fails");
        SceneManagerMainMenu* menu = SavedJourney();
        {
            LookFails looks(kSave, openFails);
            m_keys.Frames();
            EXPECT_TRUE(menu->GetMenu()->GetOption(0)->IsAvailable()) << "a look that failed hides the save";
            m_keys.PressAction(Configuration::Accept);
            m_keys.Frames(2);
            EXPECT_GT(looks.Looks(), 0) << "the look was not made";
        }
        if (!openFails) {
            EXPECT_TRUE(m_controller->IsLoadedFromSave()) << "the press did nothing: " << Top();
            continue;
        }
        EXPECT_EQ(Top(), Text("menu.continue.not_read", {Text("file.write_error.disk_error")}));
        CloseBox();
        ASSERT_EQ(m_controller->GetActiveSceneManager(), menu);
        EXPECT_TRUE(menu->GetMenu()->GetOption(0)->IsAvailable());
        EXPECT_TRUE(test::ReadFile(kSave) == m_saved);
    }
}

}  // namespace
