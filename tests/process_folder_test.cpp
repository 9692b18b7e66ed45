// Test processes started side by side in one folder, as ctest starts them:
// each writes its progress and config in a folder of its own, reads back
// only what it wrote, and leaves nothing behind; a start clears what ended
// processes left and never a living one's folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Configuration.h"
#include "core/SaveArchive.h"
#include "game/GameController.h"
#include "game/PersistentProgress.h"
#include "core/ArchiveFile.h"
#include "tests/TestSupport.h"
#include "tests/support/CaseLimit.h"
#include "tests/support/ProcessFolder.h"

// Declared here so that Start can copy this process's environment into the one it passes to
// execve.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs only the child test in a started process. Gtest skips DISABLED_ tests unless they are asked
// for, so every Start of it also passes --gtest_also_run_disabled_tests.
const char* const kChild = "--gtest_filter=DISABLED_ProcessFolderChild.*";

// The side of the tests below that runs in the started processes: it writes
// the progress and the config with the game's own code, waits until every
// process has written, then reads both back.
TEST(DISABLED_ProcessFolderChild, WritesProgressAndConfigThenReadsThemBack) {
    const char* token = std::getenv("RPG_CHILD_TOKEN");
    const char* meeting = std::getenv("RPG_CHILD_MEETING");
    const char* count = std::getenv("RPG_CHILD_COUNT");
    // Start sets RPG_CHILD_MEETING, and each test passes the other two variables. A plain run of
    // the whole suite therefore skips this test instead of failing.
    if (!token || !meeting || !count) GTEST_SKIP() << "started only by ProcessFolderTest";
    // With token "11" the value is 11. The process writes start money 1100 and music volume 11.0,
    // so each process's numbers differ from the other's.
    const int value = std::atoi(token);
    const fs::path place = meeting;
    // Records the working folder this process ran in. The parent checks from it that each process
    // had a folder of its own inside the temporary folder.
    test::WriteFile(place / (std::string(token) + ".folder"), fs::current_path().string());

    GameController::getInstance()->GetPersistentProgress()->SetStartMoney(value * 100);
    Configuration::GetInstance()->SetMusicVolume(static_cast<float>(value));
    test::WriteFile(place / (std::string(token) + ".written"), "");
    auto written = [&] {
        int n = 0;
        // Counts the ".written" markers in the meeting folder; each comparison adds 1 or 0.
        for (const auto& entry : fs::directory_iterator(place)) n += entry.path().extension() == ".written";
        return n;
    };
    // The others' work is not this process's: the clock's net ends a wait
    // for one that never writes.
    test::WaitWhileWorking([&] { return written() >= std::atoi(count); }, 30, 10ms);
    // Checks the count again after the wait, because the wait can also end by running out of time.
    ASSERT_EQ(written(), std::atoi(count)) << "the others never wrote";

    std::string bytes;
    // Decodes what is on disk, not what is in memory, so a match shows this process's own file
    // held its own value.
    ASSERT_TRUE(SaveArchive::ReadWholeFile(Configuration::GetInstance()->GetProgressFilePath(), bytes));
    SaveArchive::InputFile file(std::move(bytes));
    PersistentProgress read;
    file.Archive()(read);
    EXPECT_EQ(read.GetStartMoney(), value * 100);
    // Reload makes the volume come back from the config file, not from the value set above.
    Configuration::GetInstance()->Reload();
    EXPECT_EQ(Configuration::GetInstance()->GetMusicVolume(), static_cast<float>(value));
}

class ProcessFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's name over the XXXXXX in place, so the pattern must be a
        // writable array.
        char pattern[] = "/tmp/rpg-meeting-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_meeting = pattern;
        m_temporary = m_meeting / "tmp";
        fs::create_directories(m_temporary);
    }
    void TearDown() override {
        std::error_code ec;
        // Uses the error_code overload so a failed removal does not throw out of TearDown.
        fs::remove_all(m_meeting, ec);
    }

    // Starts this program in the working folder with `args`, the temporary
    // folder in the meeting place and the given environment added; its
    // output goes to "<name>.out" there.
    pid_t Start(const std::string& name, const std::vector<std::string>& args,
                const std::vector<std::string>& environment = {}) {
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        const std::string out = (m_meeting / (name + ".out")).string();
        // These entries come first. The loop below drops the parent's TMPDIR, so a started process
        // sees only the temporary folder inside the meeting place.
        std::vector<std::string> strings{"TMPDIR=" + m_temporary.string(), "RPG_CHILD_MEETING=" + m_meeting.string()};
        strings.insert(strings.end(), environment.begin(), environment.end());
        std::vector<char*> env;
        // The pointers point into the strings. Argv and env are built before fork, so the child
        // only calls open, dup2, execve and _exit.
        for (std::string& s : strings) env.push_back(s.data());
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("TMPDIR=", 0) != 0) env.push_back(*e);
        env.push_back(nullptr);
        std::vector<std::string> argStrings{self};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& s : argStrings) argv.push_back(s.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            dup2(fd, 2);
            execve(self.c_str(), argv.data(), env.data());
            // Reached only when execve fails. Wait then reports exit code 127 along with the
            // output.
            _exit(127);
        }
        return pid;
    }
    // The exit status; the process is killed after a minute of work
    // (test::WaitWhileWorking).
    int Wait(pid_t pid, const std::string& name) {
        int status = 0;
        // Polls waitpid without blocking every 20ms until the process is reaped or
        // WaitWhileWorking gives up.
        if (!test::WaitWhileWorking([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60, 20ms)) {
            kill(pid, SIGKILL);
            // After the kill, this blocking waitpid reaps the process so it does not stay a
            // zombie.
            waitpid(pid, &status, 0);
            ADD_FAILURE() << name << " did not end";
            return -1;
        }
        // An exit gives its own code. Death by a signal gives 128 plus the signal's number:
        // SIGKILL (9) gives 137.
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (code != 0) ADD_FAILURE() << name << " ended with " << code << ":\n" << Output(name);
        return code;
    }
    std::string Output(const std::string& name) const { return test::ReadFile(m_meeting / (name + ".out")); }
    std::vector<std::string> Left() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_temporary)) names.push_back(entry.path().filename());
        return names;
    }

    fs::path m_meeting;
    fs::path m_temporary;
};

TEST_F(ProcessFolderTest, TwoStartedTogetherInOneFolderKeepTheirProgressAndConfigApart) {
    // Keeps the working folder's own files so the test can show afterwards that neither process
    // wrote to them.
    const std::string progressHere = test::ReadFile("saves/progress.data");
    const std::string configHere = test::ReadFile("data/config.txt");
    ASSERT_TRUE(fs::exists("shader/spriteSheetAnimation.frag"));
    // Both processes start before either is waited on. With a count of 2, each waits for the
    // other's marker, so they overlap.
    const pid_t first = Start("11", {kChild, "--gtest_also_run_disabled_tests"}, {"RPG_CHILD_TOKEN=11", "RPG_CHILD_COUNT=2"});
    const pid_t second = Start("22", {kChild, "--gtest_also_run_disabled_tests"}, {"RPG_CHILD_TOKEN=22", "RPG_CHILD_COUNT=2"});
    Wait(first, "11");
    Wait(second, "22");

    const fs::path firstFolder = test::ReadFile(m_meeting / "11.folder");
    const fs::path secondFolder = test::ReadFile(m_meeting / "22.folder");
    EXPECT_NE(firstFolder, secondFolder);
    EXPECT_EQ(firstFolder.parent_path(), m_temporary);
    EXPECT_EQ(secondFolder.parent_path(), m_temporary);
    // Empty means each process removed its own folder when it ended.
    EXPECT_TRUE(Left().empty()) << "left behind: " << ::testing::PrintToString(Left());
    EXPECT_EQ(test::ReadFile("saves/progress.data"), progressHere);
    EXPECT_EQ(test::ReadFile("data/config.txt"), configHere);
    EXPECT_TRUE(fs::exists("shader/spriteSheetAnimation.frag")) << "removing a folder went through its links";
}

TEST_F(ProcessFolderTest, ListingMakesNoFolderAndAStartRemovesOnlyWhatEndedProcessesLeft) {
    const pid_t gone = fork();
    // The forked child exits at once and is reaped, so its pid names a process that has ended.
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string ended = test::ProcessFolder::NamePrefix(gone) + "crash";
    const std::string living = test::ProcessFolder::NamePrefix(getpid()) + "alive";
    // One folder is named for the ended process and one for this test's own living process, each
    // holding a save file.
    test::WriteFile(m_temporary / ended / "saves" / "save.data", "left by a crash");
    test::WriteFile(m_temporary / living / "saves" / "save.data", "in use");
    const auto both = std::vector<std::string>{ended, living};
    auto sorted = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    };

    Wait(Start("list", {"--gtest_list_tests"}), "list");
    EXPECT_NE(Output("list").find("TwoStartedTogether"), std::string::npos) << Output("list");
    // The listing run must neither create a folder nor clear these two.
    EXPECT_EQ(sorted(Left()), sorted(both));

    Wait(Start("run", {kChild, "--gtest_also_run_disabled_tests"}), "run");
    // A real run clears the ended process's folder but keeps the living process's folder and its
    // contents.
    EXPECT_EQ(Left(), std::vector<std::string>{living});
    EXPECT_EQ(test::ReadFile(m_temporary / living / "saves" / "save.data"), "in use");
}

}  // namespace
