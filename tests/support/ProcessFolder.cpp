#include "tests/support/ProcessFolder.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace test {

namespace fs = std::filesystem;

namespace {

const char* const kNameStart = "rpg-proc-";
// Tests write, replace and remove files in these: each process has copies.
const char* const kCopied[] = {"data", "saves"};
// Only read outside a test::ScratchDir, which copies them: linked.
const char* const kLinked[] = {"font", "texture", "music", "sfx", "shader"};

// The process id in a folder name made by NamePrefix, or 0.
pid_t PidInName(const std::string& name) {
    const std::string start = kNameStart;
    if (name.compare(0, start.size(), start) != 0) return 0;
    const std::size_t end = name.find('-', start.size());
    if (end == std::string::npos || end == start.size() || end - start.size() > 9) return 0;
    pid_t pid = 0;
    for (std::size_t i = start.size(); i < end; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

}  // namespace

std::string ProcessFolder::NamePrefix(pid_t pid) { return kNameStart + std::to_string(pid) + "-"; }

void ProcessFolder::RemoveLeftovers(const fs::path& temporary) {
    std::vector<fs::path> ended;
    std::error_code ec;
    for (fs::directory_iterator it(temporary, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t pid = PidInName(it->path().filename().string());
        // Only "no such process" is an ended one: a process of another user
        // answers EPERM and keeps its folder.
        if (pid > 0 && kill(pid, 0) != 0 && errno == ESRCH) ended.push_back(it->path());
    }
    // Folders of a crashed run are ours to remove; whatever fails (another
    // process removing the same folder) is left to the next start.
    for (const fs::path& path : ended) fs::remove_all(path, ec);
}

void ProcessFolder::SetUp() {
    std::error_code ec;
    m_start = fs::current_path(ec);
    if (ec) FAIL() << "no working folder: " << ec.message();
    fs::path temporary = fs::temp_directory_path(ec);
    if (ec) temporary = "/tmp";
    RemoveLeftovers(temporary);

    std::string pattern = (temporary / (NamePrefix(getpid()) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) FAIL() << "could not make a folder like " << pattern;
    m_path = pattern;
    Fill();
}

void ProcessFolder::Refresh() {
    if (m_path.empty()) return;
    std::error_code ec;
    fs::current_path(m_start, ec);
    fs::remove_all(m_path, ec);
    // The same path again: what the game keeps of it stays true.
    if (!fs::create_directory(m_path, ec) || ec) {
        m_path.clear();
        ADD_FAILURE() << "the case's own folder: could not make it again: " << ec.message();
        return;
    }
    Fill();
}

void ProcessFolder::Fill() {
    std::error_code ec;
    std::string failed;
    for (const char* name : kCopied) {
        if (!fs::is_directory(m_start / name)) continue;
        fs::copy(m_start / name, m_path / name, fs::copy_options::recursive, ec);
        if (ec) failed = "copying " + (m_start / name).string() + ": " + ec.message();
    }
    for (const char* name : kLinked) {
        if (!fs::exists(m_start / name)) continue;
        fs::create_directory_symlink(m_start / name, m_path / name, ec);
        if (ec) failed = "linking " + (m_start / name).string() + ": " + ec.message();
    }
    if (failed.empty()) fs::current_path(m_path, ec);
    if (failed.empty() && ec) failed = "switching to " + m_path.string() + ": " + ec.message();
    if (!failed.empty()) {
        fs::remove_all(m_path, ec);
        m_path.clear();
        FAIL() << "the test process's own folder: " << failed;
    }
}

void ProcessFolder::TearDown() {
    if (m_path.empty()) return;
    std::error_code ec;
    fs::current_path(m_start, ec);
    // Links are removed, never followed: the linked folders stay.
    fs::remove_all(m_path, ec);
    m_path.clear();
}

namespace {

ProcessFolder* const g_folder = new ProcessFolder;

// Where one process runs many cases, each after the first starts in the
// folder as it was made, as it would in a process of its own.
class FreshFolderForEachCase : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        if (m_started++ > 0) g_folder->Refresh();
    }

private:
    int m_started = 0;
};

// Registered before main runs; it is set up only when tests run.
[[maybe_unused]] ::testing::Environment* const kRegistered = ::testing::AddGlobalTestEnvironment(g_folder);
[[maybe_unused]] const bool kFreshForEachCase =
    (::testing::UnitTest::GetInstance()->listeners().Append(new FreshFolderForEachCase), true);
}  // namespace

}  // namespace test
