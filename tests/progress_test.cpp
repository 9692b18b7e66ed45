// The lasting progress and its file: defaults, which changes write the file,
// golden bytes of the layout, version-0 files, and damaged files (every
// truncation, random mutations, huge counts) that must neither crash nor
// leave partial state; failed writes must leave the old file intact.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <random>
#include <string>

#include "tests/TestSupport.h"
#include "tests/support/FailingRead.h"
#include "core/FileOutcome.h"
#include "core/RegularFile.h"
#include "game/GameController.h"
#include "game/PersistentProgress.h"

namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

const char* const kPath = "saves/progress.data";
const char* const kBadPath = "saves/progress.data.bad";

// Encodes the value as four little-endian bytes of its two's complement, so 120 gives 78 00 00 00
// and -1 gives ff ff ff ff, matching the integers in the golden layout.
std::string Int32(std::int32_t v) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xff);
    return out;
}
// Eight little-endian bytes for the class count, so 3 gives 03 followed by seven zero bytes.
std::string Count(std::uint64_t v) {
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return out;
}

// A file as the game writes it: byte order, version, five integers, classes.
std::string ProgressFile(std::uint32_t version, std::int32_t money, std::int32_t members, std::int32_t shopLevel,
                         std::int32_t shopItems, std::int32_t cleared, const std::vector<std::int32_t>& classes) {
    // The leading byte 1 is the marker the golden test labels as the little-endian writer; a file
    // starting with any other byte is refused.
    std::string bytes(1, '\1');
    bytes += Int32(static_cast<std::int32_t>(version));
    for (std::int32_t v : {money, members, shopLevel, shopItems, cleared}) bytes += Int32(v);
    // A version-0 file ends after the five integers, with no count and no classes, so the passed
    // class list is ignored for it.
    if (version != 0) {
        bytes += Count(classes.size());
        for (std::int32_t c : classes) bytes += Int32(c);
    }
    return bytes;
}

// Every test works through the controller's single instance and its progress object, with relative
// paths under "saves", so each test sets its own state rather than relying on another test's.
class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories("saves");
        controller = GameController::getInstance();
        progress = controller->GetPersistentProgress();
    }
    // Loads `bytes` as the progress file; returns the line printed.
    std::string LoadFile(const std::string& bytes) {
        // Stdout is captured around the load so tests can check for silence on success and for
        // exactly one printed line on a refusal.
        WriteFile(kPath, bytes);
        testing::internal::CaptureStdout();
        controller->LoadProgress();
        return testing::internal::GetCapturedStdout();
    }
    // A state unlike the defaults, written by the game itself.
    void MakeDistinctState() {
        // Each of these calls writes the file, so after this the file on disk matches the distinct
        // in-memory state: money 340, three members, shop level 2, five items, four dungeons,
        // Thief added.
        progress->SetStartMoney(340);
        progress->SetStartMember(3);
        progress->SetShopLevel(2);
        progress->SetShopNrItems(5);
        progress->ClearedDungeon(4);
        progress->UnlockClass(CharacterClass::Thief);
    }
    test::ScratchDir scratch;
    GameController* controller = nullptr;
    PersistentProgress* progress = nullptr;
};

TEST_F(ProgressTest, NewProgressHasTheStartValues) {
    EXPECT_FALSE(fs::exists(kPath)) << "nothing is written at start";
    EXPECT_EQ(progress->GetStartMoney(), 0);
    // Defaults are money 0, one member, shop level 1, one item, no dungeons, and only the Paladin.
    EXPECT_EQ(progress->GetStartMember(), 1);
    EXPECT_EQ(progress->GetShopLevel(), 1);
    EXPECT_EQ(progress->GetShopNrItems(), 1);
    EXPECT_EQ(progress->GetNrDungeonsCleared(), 0);
    EXPECT_EQ(progress->GetUnlockedClasses(), (std::set<CharacterClass::CharacterClassEnum>{CharacterClass::Paladin}));
}

TEST_F(ProgressTest, GoldenBytesPinTheLayout) {
    // Adders add to the defaults: members 1+1=2, shop level 1+2=3, items 1+3=4. The set then holds
    // Paladin, Barbarian and Mage, written in ascending order as 0, 1, 3.
    progress->AddStartMoney(120);
    progress->AddStartMember(1);
    progress->AddShopLevel(2);
    progress->AddShopNrItems(3);
    progress->ClearedDungeon(2);
    progress->UnlockClass(CharacterClass::Barbarian);
    progress->UnlockClass(CharacterClass::Mage);
    const std::string expected = std::string("\x01", 1) +     // little-endian writer
                                 std::string("\x01\0\0\0", 4) +  // class version 1
                                 std::string("\x78\0\0\0", 4) +  // start money 120
                                 std::string("\x02\0\0\0", 4) +  // start members
                                 std::string("\x03\0\0\0", 4) +  // shop level
                                 std::string("\x04\0\0\0", 4) +  // shop items
                                 std::string("\x02\0\0\0", 4) +  // dungeons cleared
                                 std::string("\x03\0\0\0\0\0\0\0", 8) +  // three classes
                                 std::string("\0\0\0\0\x01\0\0\0\x03\0\0\0", 12);
    EXPECT_EQ(ReadFile(kPath), expected);
    // Pins the helper to the same bytes, so the files later tests build with ProgressFile match
    // what the game writes.
    EXPECT_EQ(expected, ProgressFile(1, 120, 2, 3, 4, 2, {0, 1, 3}));
    EXPECT_FALSE(fs::exists(std::string(kPath) + ".tmp")) << "no temporary file is left";
}

TEST_F(ProgressTest, RoundTripAfterRestart) {
    MakeDistinctState();
    // The copy is compared against what LoadProgress reads back from the file the last setter
    // wrote.
    const PersistentProgress saved = *progress;
    *progress = PersistentProgress();
    controller->LoadProgress();
    EXPECT_TRUE(*progress == saved);
    EXPECT_EQ(progress->GetShopLevel(), 2);
    EXPECT_TRUE(progress->IsClassUnlocked(CharacterClass::Thief));
}

TEST_F(ProgressTest, WhichChangesWriteTheFile) {
    // ClearedDungeon only raises the count and writes only when the number is higher: 3 writes,
    // then 2 and 3 keep the count at 3 and write nothing.
    progress->ClearedDungeon(3);
    ASSERT_TRUE(fs::exists(kPath));
    fs::remove(kPath);
    progress->ClearedDungeon(2);
    EXPECT_EQ(progress->GetNrDungeonsCleared(), 3);
    EXPECT_FALSE(fs::exists(kPath)) << "a lower dungeon number writes nothing";
    progress->ClearedDungeon(3);
    EXPECT_FALSE(fs::exists(kPath)) << "nor does an equal one";

    // Unlocking the already present Paladin leaves the set at one class yet still writes the file.
    progress->UnlockClass(CharacterClass::Paladin);
    EXPECT_TRUE(fs::exists(kPath)) << "unlocking an unlocked class still writes";
    EXPECT_EQ(progress->GetUnlockedClasses().size(), 1u);
    fs::remove(kPath);
    progress->SaveChanges();
    EXPECT_TRUE(fs::exists(kPath));
    fs::remove(kPath);
    // The default of 1 plus -3 gives -2; only loading brings values into bounds.
    progress->AddShopNrItems(-3);  // adders take negative amounts unchecked
    EXPECT_EQ(progress->GetShopNrItems(), -2);
    EXPECT_TRUE(fs::exists(kPath));
}

TEST_F(ProgressTest, VersionZeroFileKeepsThePaladinAlone) {
    // A version-0 file loads its five integers silently and leaves the class set at its default.
    const std::string output = LoadFile(ProgressFile(0, 50, 2, 3, 4, 1, {}));
    EXPECT_EQ(output, "");
    EXPECT_EQ(progress->GetStartMoney(), 50);
    EXPECT_EQ(progress->GetStartMember(), 2);
    EXPECT_EQ(progress->GetShopLevel(), 3);
    EXPECT_EQ(progress->GetShopNrItems(), 4);
    EXPECT_EQ(progress->GetNrDungeonsCleared(), 1);
    EXPECT_EQ(progress->GetUnlockedClasses(), (std::set<CharacterClass::CharacterClassEnum>{CharacterClass::Paladin}));
}

TEST_F(ProgressTest, FileClassesReplaceTheSet) {
    // Class numbers 1 and 3 become Barbarian and Mage, and the Paladin is not added back when the
    // file lists classes.
    LoadFile(ProgressFile(1, 0, 1, 1, 1, 0, {1, 3}));
    EXPECT_FALSE(progress->IsClassUnlocked(CharacterClass::Paladin));
    EXPECT_TRUE(progress->IsClassUnlocked(CharacterClass::Mage));
    EXPECT_TRUE(progress->IsClassUnlocked(CharacterClass::Barbarian));
}

TEST_F(ProgressTest, MissingFileKeepsValuesSilently) {
    MakeDistinctState();
    const PersistentProgress before = *progress;
    // A missing file is not damage: nothing is printed, nothing is moved aside, and the in-memory
    // state is kept.
    fs::remove(kPath);
    testing::internal::CaptureStdout();
    controller->LoadProgress();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(*progress == before);
    EXPECT_FALSE(fs::exists(kBadPath));
}

// One row of the clamp table; name becomes the test name, and the remaining fields are the values
// expected after loading file.
struct ClampCase {
    const char* name;
    std::string file;
    int money, members, shopLevel, shopItems, cleared;
    std::set<CharacterClass::CharacterClassEnum> classes;
};

class LoadedValues : public ProgressTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(LoadedValues, AreBroughtIntoBounds) {
    const ClampCase& c = GetParam();
    EXPECT_EQ(LoadFile(c.file), "");
    EXPECT_EQ(progress->GetStartMoney(), c.money);
    EXPECT_EQ(progress->GetStartMember(), c.members);
    EXPECT_EQ(progress->GetShopLevel(), c.shopLevel);
    EXPECT_EQ(progress->GetShopNrItems(), c.shopItems);
    EXPECT_EQ(progress->GetNrDungeonsCleared(), c.cleared);
    EXPECT_EQ(progress->GetUnlockedClasses(), c.classes);
}

// HugeCounts keeps money at 2147483647 and cleared at 9 but caps members, shop level and items at
// 100. NegativeValues raises money and cleared to 0 and the rest to 1. Unknown numbers such as -1,
// 7 and 1000 are dropped, and if no class survives the Paladin is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadedValues,
    ::testing::Values(
        ClampCase{"HugeCounts", ProgressFile(1, 2147483647, 2147483647, 2147483647, 2000000000, 9, {0}),
                  2147483647, 100, 100, 100, 9, {CharacterClass::Paladin}},
        ClampCase{"NegativeValues", ProgressFile(1, -5, -1, 0, -7, -3, {2}), 0, 1, 1, 1, 0, {CharacterClass::Cleric}},
        ClampCase{"UnknownClassesDropped", ProgressFile(1, 0, 1, 1, 1, 0, {-1, 4, 7, 1000}), 0, 1, 1, 1, 0,
                  {CharacterClass::Thief}},
        ClampCase{"NoKnownClassLeavesThePaladin", ProgressFile(1, 0, 1, 1, 1, 0, {42}), 0, 1, 1, 1, 0,
                  {CharacterClass::Paladin}},
        ClampCase{"EmptySetLeavesThePaladin", ProgressFile(1, 0, 1, 1, 1, 0, {}), 0, 1, 1, 1, 0,
                  {CharacterClass::Paladin}}),
    [](const auto& info) { return std::string(info.param.name); });

// A damaged file: nothing changes, one line is printed, the file is kept aside.
void ExpectRejected(const PersistentProgress& before, const std::string& damaged, const std::string& output,
                    const PersistentProgress& now) {
    // Checks that a refusal is all-or-nothing: state equals the snapshot, nothing stays at kPath,
    // kBadPath holds the exact damaged bytes, and exactly one line was printed.
    EXPECT_TRUE(now == before);
    EXPECT_FALSE(fs::exists(kPath)) << "the damaged file must not stay where the next write goes";
    EXPECT_EQ(ReadFile(kBadPath), damaged);
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

TEST_F(ProgressTest, EveryTruncationIsRejectedWithoutPartialState) {
    MakeDistinctState();
    const PersistentProgress before = *progress;
    // The valid file is 1+4+20+8+16 = 49 bytes, so the loop tries every prefix from 0 to 48 bytes.
    const std::string valid = ProgressFile(1, 999, 7, 8, 9, 12, {0, 1, 2, 5});
    for (std::size_t length = 0; length < valid.size(); ++length) {
        SCOPED_TRACE("length " + std::to_string(length));
        const std::string damaged = valid.substr(0, length);
        const std::string output = LoadFile(damaged);
        ExpectRejected(before, damaged, output, *progress);
        // Clearing the aside file makes each round's check depend only on that round's refusal.
        fs::remove(kBadPath);
    }
    // The whole file loads.
    LoadFile(valid);
    // The untruncated file must still load after 49 refusals, showing the refusals left no lasting
    // state behind.
    EXPECT_EQ(progress->GetStartMoney(), 999);
}

TEST_F(ProgressTest, RandomMutationsNeverCrashOrHalfLoad) {
    MakeDistinctState();
    const PersistentProgress before = *progress;
    const std::string valid = ProgressFile(1, 999, 7, 8, 9, 12, {0, 1, 2, 5});
    // A fixed seed makes the 400 rounds the same on every run, so a failure can be reproduced.
    std::mt19937 random(20240611u);
    int rejected = 0;
    for (int round = 0; round < 400; ++round) {
        std::string damaged = valid;
        // Each round overwrites one to three random bytes with random values; one round in four
        // also truncates to a length from 0 to 48.
        const int changes = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < changes; ++i)
            damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
        if (random() % 4 == 0) damaged.resize(random() % damaged.size());
        *progress = before;
        const std::string output = LoadFile(damaged);
        // Whether the file was moved aside decides which branch of checks applies to this round.
        if (fs::exists(kBadPath)) {
            ++rejected;
            ExpectRejected(before, damaged, output, *progress);
            fs::remove(kBadPath);
        } else {
            // A mutation that still reads as a complete record: its values are
            // in bounds and the file stays.
            EXPECT_EQ(output, "");
            EXPECT_TRUE(fs::exists(kPath));
            EXPECT_GE(progress->GetStartMoney(), 0);
            EXPECT_GE(progress->GetStartMember(), 1);
            EXPECT_LE(progress->GetStartMember(), PersistentProgress::MaxStartMember);
            EXPECT_GE(progress->GetShopLevel(), 1);
            EXPECT_LE(progress->GetShopLevel(), PersistentProgress::MaxShopLevel);
            EXPECT_GE(progress->GetShopNrItems(), 1);
            EXPECT_LE(progress->GetShopNrItems(), PersistentProgress::MaxShopNrItems);
            EXPECT_GE(progress->GetNrDungeonsCleared(), 0);
            EXPECT_FALSE(progress->GetUnlockedClasses().empty());
        }
        // Stops at the first failing round instead of reporting up to 400 similar failures.
        if (HasFailure()) break;
    }
    // Requiring more than 50 refusals ensures the mutations actually exercise the rejection path.
    EXPECT_GT(rejected, 50);
}

TEST_F(ProgressTest, HugeCountsAreRefusedBeforeAnyAllocation) {
    const PersistentProgress before = *progress;
    // Counts of 2^62, all ones, and 2 are each written over the last eight bytes, the count of the
    // empty-class file; with only one class following, even 2 promises more than the file holds.
    for (std::uint64_t count : {std::uint64_t{1} << 62, std::uint64_t{0xffffffffffffffff}, std::uint64_t{2}}) {
        SCOPED_TRACE(count);
        std::string bytes = ProgressFile(1, 1, 1, 1, 1, 1, {});
        bytes.replace(bytes.size() - 8, 8, Count(count));
        bytes += Int32(3);  // one class where the count promises more
        const std::string output = LoadFile(bytes);
        ExpectRejected(before, bytes, output, *progress);
        fs::remove(kBadPath);
    }
}

TEST_F(ProgressTest, OversizedFilesAndForeignByteOrderMarksAreRefused) {
    const PersistentProgress before = *progress;
    std::string big = ProgressFile(1, 5, 1, 1, 1, 1, {0});
    // Zero padding makes the file one byte over PersistentProgress::MaxFileSize while its leading
    // record stays valid, so only the size can cause the refusal.
    big.resize(PersistentProgress::MaxFileSize + 1, '\0');
    ExpectRejected(before, big, LoadFile(big), *progress);
    fs::remove(kBadPath);

    std::string foreign = ProgressFile(1, 5, 1, 1, 1, 1, {0});
    // The byte-order marker 7 replaces the expected 1.
    foreign[0] = '\x07';
    ExpectRejected(before, foreign, LoadFile(foreign), *progress);
}

TEST_F(ProgressTest, SpecialFilesAreRefusedAtOnceAndMovedAside) {
    MakeDistinctState();
    const PersistentProgress before = *progress;
    // A FIFO, a link to /dev/zero and a directory each stand at the progress path; none is a
    // regular file.
    const std::function<void()> makers[] = {
        [] { test::MakeFifo(kPath); },
        [] { fs::remove(kPath), fs::create_symlink("/dev/zero", kPath); },
        [] { fs::remove(kPath), fs::create_directories(fs::path(kPath) / "inside"); },
    };
    for (const auto& make : makers) {
        make();
        // symlink_status reports the link itself, not /dev/zero, so the type compared after the
        // move is the one that was placed.
        const auto type = fs::symlink_status(kPath).type();
        std::string output;
        {
            // The load runs inside a test::Deadline scope, since a FIFO or an endless device must
            // be refused without being read.
            test::Deadline deadline(10);
            testing::internal::CaptureStdout();
            controller->LoadProgress();
            output = testing::internal::GetCapturedStdout();
        }
        EXPECT_TRUE(*progress == before);
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        EXPECT_EQ(fs::symlink_status(kBadPath).type(), type) << "moved aside as it was";
        // remove_all is used because the aside entry may be a directory with content.
        fs::remove_all(kBadPath);
    }
    // The next change writes a real file in its place.
    progress->AddStartMoney(1);
    // With the special entry moved away, the next change creates a regular file at the path.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(kPath)));
}

// A progress file the system could not read at a start, whichever call
// failed, stays where it is, whole: the next read reads it. Until then the
// progress keeps its start values, and nothing is written over the unread
// file nor moved aside for it: a change stays in memory, unsaved, and the
// write says the file was not read. A file read whole and refused is still
// moved aside at the read.
TEST_F(ProgressTest, AFileTheSystemCouldNotReadStaysForTheNextStart) {
    MakeDistinctState();
    const PersistentProgress distinct = *progress;
    const std::string good = ReadFile(kPath);
    const std::string open = std::string("open ") + kPath;
    const std::string read = std::string("read ") + kPath;
    const std::string look = std::string("fstat ") + kPath;
    // One more EINTR than RegularFile::MaxInterrupts, so the retries are used up and the call
    // fails.
    const std::vector<int> pastRetries(static_cast<std::size_t>(RegularFile::MaxInterrupts) + 1, EINTR);
    const struct {
        const char* name;
        std::string call;
        std::vector<int> errors;
        // number selects which call of that kind fails: 1 the first, 2 the second, so "later read"
        // fails after one read succeeded.
        int number;
    } cases[] = {
        {"open, disk error", open, {EIO}, 1},
        {"open, not allowed", open, {EACCES}, 1},
        {"open, too many files", open, {EMFILE}, 1},
        {"open, interrupted past its retries", open, pastRetries, 1},
        {"look at the open file, disk error", look, {EIO}, 1},
        {"look at the open file, no memory", look, {ENOMEM}, 1},
        {"look at the open file, interrupted past its retries", look, pastRetries, 1},
        {"first read, no memory", read, {ENOMEM}, 1},
        {"later read, disk error", read, {EIO}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh folder holding only the good file.
        fs::remove_all("saves");
        WriteFile(kPath, good);
        // A start: the progress has its first values when the file is read.
        *progress = PersistentProgress();
        SaveArchive::FileOutcome outcome;
        testing::internal::CaptureStdout();
        {
            test::FailingRead failing(c.call, c.errors, c.number);
            outcome = progress->ReadFile(kPath);
        }
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(outcome.GetKind(), SaveArchive::FileOutcome::Kind::NotRead);
        // The outcome reports the last injected error, EINTR for the retry cases.
        EXPECT_EQ(outcome.Error(), c.errors.back());
        EXPECT_TRUE(progress->IsLeftUnread());
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        // The progress keeps its start values, with nothing half-loaded from the unread file.
        EXPECT_TRUE(*progress == PersistentProgress());
        EXPECT_EQ(ReadFile(kPath), good) << "the file is not left whole in its place";
        EXPECT_FALSE(fs::exists(kBadPath)) << "a good file kept aside";

        // The next read reads it whole.
        testing::internal::CaptureStdout();
        // Without injected errors the same file loads silently into the distinct state.
        controller->LoadProgress();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_TRUE(*progress == distinct);
        EXPECT_FALSE(progress->IsLeftUnread());

        // A start that could not read it writes nothing over it, however
        // often the progress changes, and moves nothing aside.
        *progress = PersistentProgress();
        {
            test::FailingRead failing(c.call, c.errors, c.number);
            testing::internal::CaptureStdout();
            controller->LoadProgress();
            testing::internal::GetCapturedStdout();
        }
        EXPECT_TRUE(controller->IsProgressUnread());
        EXPECT_EQ(controller->GetProgressReadOutcome().GetKind(), SaveArchive::FileOutcome::Kind::NotRead);
        testing::internal::CaptureStdout();
        // 0 + 7 + 1 gives 8 in memory, while neither change reaches the unread file.
        progress->AddStartMoney(7);
        progress->AddStartMoney(1);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(ReadFile(kPath), good) << "the unread file is written over";
        EXPECT_FALSE(fs::exists(kBadPath)) << "the unread file is moved aside";
        EXPECT_FALSE(fs::exists(std::string(kPath) + ".tmp"));
        EXPECT_TRUE(controller->IsProgressUnsaved()) << "the change is told as saved";
        EXPECT_EQ(controller->GetProgressOutcome().GetKind(), SaveArchive::FileOutcome::Kind::NotRead);
        EXPECT_EQ(progress->GetStartMoney(), 8) << "the change is lost from memory";
        // A read that reads it gives the file's progress, with nothing left
        // to write.
        controller->ReadProgressIfUnread();
        EXPECT_TRUE(*progress == distinct);
        EXPECT_FALSE(controller->IsProgressUnsaved());
        EXPECT_EQ(ReadFile(kPath), good);
    }

    SCOPED_TRACE("truncated");
    fs::remove_all("saves");
    *progress = PersistentProgress();
    // Removing the last three bytes cuts into the final class entry, so the read gets the whole
    // file and refuses it rather than leaving it unread.
    const std::string truncated = good.substr(0, good.size() - 3);
    LoadFile(truncated);
    EXPECT_FALSE(fs::exists(kPath));
    EXPECT_EQ(ReadFile(kBadPath), truncated);
    EXPECT_FALSE(progress->IsLeftUnread());
    progress->AddStartMoney(3);
    // The state stayed at defaults, so money 3 writes a new file with the default class set.
    EXPECT_EQ(ReadFile(kPath), ProgressFile(1, 3, 1, 1, 1, 0, {0})) << "no new file where the damaged one was";
}

// An interrupted call of the progress read is tried again as the save's
// read tries it: as often as it is retried, the file reads whole.
TEST_F(ProgressTest, AnInterruptionThatStopsIsRetriedAndReadsWhole) {
    MakeDistinctState();
    const PersistentProgress distinct = *progress;
    // Exactly RegularFile::MaxInterrupts EINTRs, the most a call may be retried and still succeed.
    const std::vector<int> retried(static_cast<std::size_t>(RegularFile::MaxInterrupts), EINTR);
    for (const char* call : {"open ", "fstat ", "read "}) {
        SCOPED_TRACE(call);
        *progress = PersistentProgress();
        SaveArchive::FileOutcome outcome;
        {
            test::FailingRead failing(call + std::string(kPath), retried, 1);
            outcome = progress->ReadFile(kPath);
            // Every interruption, then the call that went through (a read
            // also the one that finds the end).
            const int through = std::string(call) == "read " ? 2 : 1;
            // For open, 3 interrupts plus 1 call gives 4; a read also counts the call that returns
            // end of file, giving 5.
            EXPECT_EQ(failing.Calls(call + std::string(kPath)), RegularFile::MaxInterrupts + through);
        }
        EXPECT_TRUE(outcome.IsDone()) << outcome.Detail();
        EXPECT_TRUE(*progress == distinct);
    }
}

TEST_F(ProgressTest, DamagedFileDoesNotStopTheNextSave) {
    // Two bytes, the marker and one version byte, are too short, so the file is moved aside.
    LoadFile("\x01\x01");
    ASSERT_TRUE(fs::exists(kBadPath));
    progress->AddStartMoney(20);
    // The next change writes a full file from defaults with money 20 even though the damaged bytes
    // sit at kBadPath.
    EXPECT_EQ(ReadFile(kPath), ProgressFile(1, 20, 1, 1, 1, 0, {0}));
    EXPECT_EQ(ReadFile(kBadPath), "\x01\x01") << "the damaged file is kept for recovery";
}

// --- Failed writes ---------------------------------------------------------

TEST_F(ProgressTest, MissingSavesFolderIsCreated) {
    // With the folder gone, the write recreates it; shop level 1 + 1 gives 2 in the new file.
    fs::remove_all("saves");
    progress->AddShopLevel(1);
    EXPECT_EQ(ReadFile(kPath), ProgressFile(1, 0, 1, 2, 1, 0, {0}));
}

TEST_F(ProgressTest, UncreatableTemporaryFileLeavesTheOldFile) {
    progress->AddStartMoney(10);
    const std::string old = ReadFile(kPath);
    // Root ignores file modes, so block the temporary name with a folder.
    fs::create_directories(std::string(kPath) + ".tmp/blocker");
    // The second write fails because the temporary name is a directory, yet the game continues and
    // reports the progress as unsaved.
    EXPECT_NO_THROW(progress->AddStartMoney(10)) << "a failed write must not end the game";
    EXPECT_TRUE(controller->IsProgressUnsaved());
    EXPECT_EQ(progress->GetStartMoney(), 20) << "the progress stays in memory";
    EXPECT_EQ(ReadFile(kPath), old);
    EXPECT_TRUE(fs::exists(std::string(kPath) + ".tmp/blocker")) << "someone else's folder is left alone";
}

// What a killed write left at the temporary name goes before the next write:
// a file is replaced, a link is removed, never followed to its target.
TEST_F(ProgressTest, LeftoversAtTheTemporaryNameAreRemovedBeforeTheNextWrite) {
    const std::string temp = std::string(kPath) + ".tmp";
    const struct {
        const char* name;
        std::function<void()> leave;
    } cases[] = {
        {"half-written file", [&] { WriteFile(temp, "\x01\x01\x00"); }},
        {"link to another file", [&] { fs::create_symlink(fs::absolute("outside.txt"), temp); }},
        {"dangling link", [&] { fs::create_symlink("nowhere/at/all", temp); }},
    };
    std::int32_t money = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("outside.txt", "someone else's");
        c.leave();
        progress->AddStartMoney(1);
        // Money rises by one per case, so the expected file holds 1, 2 and then 3.
        ++money;
        EXPECT_FALSE(controller->IsProgressUnsaved());
        EXPECT_EQ(ReadFile(kPath), ProgressFile(1, money, 1, 1, 1, 0, {0}));
        // The link target is unchanged, proving the write removed the link rather than writing
        // through it.
        EXPECT_EQ(ReadFile("outside.txt"), "someone else's");
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
    }
}

TEST_F(ProgressTest, UnreplaceableTargetRemovesTheTemporaryFile) {
    // A directory at the target path makes the final replacement step fail after the temporary
    // file was written.
    fs::create_directories(std::string(kPath) + "/inside");
    EXPECT_NO_THROW(progress->AddStartMoney(10));
    EXPECT_TRUE(controller->IsProgressUnsaved());
    EXPECT_TRUE(fs::is_directory(kPath));
    // The temporary file from the failed replacement is gone and the directory is untouched.
    EXPECT_FALSE(fs::exists(std::string(kPath) + ".tmp"));
}

TEST_F(ProgressTest, FullDiskAtTheFinalFlushLeavesTheOldFile) {
    progress->AddStartMoney(10);
    const std::string old = ReadFile(kPath);
    // A file size limit below the record: the buffered bytes fail only when
    // they are flushed, after cereal saw every write succeed.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit tiny = previous;
    // Ten bytes is below the 49-byte record, so the write fails when the buffer is flushed.
    tiny.rlim_cur = 10;
    setrlimit(RLIMIT_FSIZE, &tiny);
    bool threw = false;
    try {
        progress->AddStartMoney(10);
    } catch (const std::exception&) {
        threw = true;
    }
    // The limit is restored before the checks so that no failing expectation leaves later writes
    // limited.
    setrlimit(RLIMIT_FSIZE, &previous);
    EXPECT_FALSE(threw);
    EXPECT_TRUE(controller->IsProgressUnsaved());
    EXPECT_EQ(ReadFile(kPath), old);
    EXPECT_FALSE(fs::exists(std::string(kPath) + ".tmp"));
}

// Progress that could not be written is written at the next chance: the next
// change, or a retry (a journey save, a new journey, quitting), once the
// folder can be written again. A retry while it still cannot changes nothing.
TEST_F(ProgressTest, UnsavedProgressIsWrittenAtTheNextChance) {
    progress->AddStartMoney(10);
    const std::string old = ReadFile(kPath);
    struct Case {
        const char* name;
        std::function<void()> chance;
        std::int32_t money;
    };
    // Retry: 10 + 20 gives 30, written by SaveUnsavedProgress. Next change: 30 + 20 + 5 gives 55.
    const Case cases[] = {
        {"a retry", [&] { controller->SaveUnsavedProgress(); }, 30},
        {"the next change", [&] { progress->AddStartMoney(5); }, 55},
    };
    std::int32_t money = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The directory at the temporary name blocks every write until it is removed.
        fs::create_directories(std::string(kPath) + ".tmp/blocker");
        progress->AddStartMoney(20);
        money += 20;
        ASSERT_TRUE(controller->IsProgressUnsaved());
        // A retry while still blocked writes nothing and keeps the unsaved flag set.
        controller->SaveUnsavedProgress();
        EXPECT_TRUE(controller->IsProgressUnsaved()) << "still blocked";
        // The file does not yet hold the new money.
        EXPECT_NE(ReadFile(kPath), ProgressFile(1, money, 1, 1, 1, 0, {0}));
        // Clearing the blocker lets the next chance write.
        fs::remove_all(std::string(kPath) + ".tmp");
        c.chance();
        money = c.money;
        EXPECT_FALSE(controller->IsProgressUnsaved());
        EXPECT_EQ(ReadFile(kPath), ProgressFile(1, c.money, 1, 1, 1, 0, {0}));
    }
    // After both cases the file no longer holds the first write's money of 10.
    EXPECT_NE(ReadFile(kPath), old);
}

}  // namespace
