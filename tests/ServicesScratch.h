#pragma once
// A private working folder for the core-service tests: a fresh temporary
// folder with the run-time data and font, made the working directory while
// the object lives. Each test case runs in its own process, so singletons
// created after the switch read and write only here.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace services_test {

namespace fs = std::filesystem;

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class Scratch {
public:
    Scratch() {
        const fs::path source = RPG_RUNTIME_DIR;
        char pattern[] = "/tmp/rpg-services-XXXXXX";
        m_path = mkdtemp(pattern);
        for (const char* dir : {"data", "font"})
            if (fs::exists(source / dir)) fs::copy(source / dir, m_path / dir, fs::copy_options::recursive);
        m_previous = fs::current_path();
        fs::current_path(m_path);
    }
    ~Scratch() {
        std::error_code ec;
        fs::current_path(m_previous, ec);
        fs::remove_all(m_path, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
    fs::path m_previous;
};

}  // namespace services_test
