#pragma once
// Helpers shared by the tests: a private scratch copy of the run-time folder
// to run in (singletons created after the switch read the scratch files; a
// case that counts on it is the first of its process to use them, see
// RPG_OWN_PROCESS_<program> in CMakeLists.txt), and small file utilities.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "tests/support/CaseLimit.h"
#include "tests/support/ProcessFolder.h"

namespace test {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline void WriteFile(const fs::path& path, const std::string& text) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Where pictures worth looking at go: build*/screenshots/, which outlives
// the test process's own working folder.
inline fs::path ScreenshotFolder() {
    const fs::path dir = fs::path(RPG_TESTRUN_DIR).parent_path() / "screenshots";
    fs::create_directories(dir);
    return dir;
}

// Puts a FIFO at the path (a reader opening it the usual way waits forever).
inline void MakeFifo(const fs::path& path) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    fs::remove(path);
    if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed: " + path.string());
}

// Ends the test process, naming the case, if its scope does more than the
// given seconds of work, or waits ten times as long on the clock
// (support/CaseLimit.h): a read that blocks then fails the test instead of
// hanging it.
class Deadline {
public:
    explicit Deadline(unsigned seconds, std::string what = "the part under its Deadline")
        : m_limit(std::move(what), seconds) {}

private:
    WorkLimit m_limit;
};

// Switches the working directory to a fresh temporary copy of the run-time
// folder (everything but the program; it is small) and back again when it
// goes. A copy, not links: tests write and remove files in it.
class ScratchDir {
public:
    ScratchDir() {
        const fs::path source = RPG_RUNTIME_DIR;
        // Named after the process, so a start after a crash clears it.
        std::string pattern = "/tmp/" + ProcessFolder::NamePrefix(getpid()) + "scratch-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed: " + pattern);
        m_path = pattern;
        for (const char* dir : {"data", "font", "saves", "texture", "music", "sfx", "shader"}) {
            fs::create_directories(m_path / dir);
            if (fs::exists(source / dir)) fs::copy(source / dir, m_path / dir, fs::copy_options::recursive);
        }
        m_previous = fs::current_path();
        fs::current_path(m_path);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    ~ScratchDir() {
        std::error_code ec;
        fs::current_path(m_previous, ec);
        fs::remove_all(m_path, ec);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
    fs::path m_previous;
};

}  // namespace test
