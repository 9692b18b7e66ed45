#pragma once
#include <cerrno>
#include <cstddef>
#include <map>
#include <string>

#include "core/ArchiveFile.h"

namespace test {

// The system's calls of a write, with one of them failing ("open <path>",
// "write <path>" or "sync <path>" with `error`; none for an empty call), and
// the files they gave a new name.
class FailingWrite {
public:
    FailingWrite(std::string call = std::string(), int error = 0) {
        const SaveArchive::FileCalls& real = SaveArchive::SystemFileCalls();
        m_calls = real;
        m_calls.open = [this, &real, call, error](const char* path, int flags, unsigned mode) {
            if (call == "open " + std::string(path)) return errno = error, -1;
            const int fd = real.open(path, flags, mode);
            if (fd >= 0) m_names[fd] = path;
            return fd;
        };
        m_calls.write = [this, &real, call, error](int fd, const char* bytes, std::size_t size) -> long {
            if (call == "write " + m_names[fd]) return errno = error, -1;
            return real.write(fd, bytes, size);
        };
        m_calls.sync = [this, &real, call, error](int fd) {
            if (call == "sync " + m_names[fd]) return errno = error, -1;
            return real.sync(fd);
        };
        m_calls.rename = [this, &real](const char* from, const char* to) {
            const int result = real.rename(from, to);
            if (result == 0) ++m_renamed[to];
            return result;
        };
        SaveArchive::SetFileCalls(&m_calls);
    }
    ~FailingWrite() { SaveArchive::SetFileCalls(nullptr); }
    FailingWrite(const FailingWrite&) = delete;
    FailingWrite& operator=(const FailingWrite&) = delete;
    // How often a whole new file took the name.
    int Written(const std::string& path) const {
        const auto it = m_renamed.find(path);
        return it == m_renamed.end() ? 0 : it->second;
    }

private:
    SaveArchive::FileCalls m_calls;
    std::map<int, std::string> m_names;
    std::map<std::string, int> m_renamed;
};

}  // namespace test
