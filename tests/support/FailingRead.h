#pragma once
// A read of one of the game's files whose open or read calls fail as a
// disk, a full table of open files or a signal make them fail.
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "core/ArchiveFile.h"

namespace test {

// The reads of the save and the progress file with their system calls
// failing, through the calls the game's files are read with: from call
// `number` of the kind `call` names ("open saves/save.data", "read
// saves/save.data", "fstat saves/save.data" for the look at the open file,
// "stat saves/save.data" for the look at the path that opens nothing),
// counted from 1, one call after the other fails with the next of
// `errors`; every other call is the system's. Calls(call) counts the calls
// of that kind made so far, failed or not.
class FailingRead {
public:
    FailingRead(std::string call, std::vector<int> errors, int number) {
        const SaveArchive::FileCalls& real = SaveArchive::SystemFileCalls();
        m_calls = real;
        auto fails = [this, call, errors, number](const std::string& made) {
            if (made != call) return false;
            const int at = ++m_counts[made] - number;
            if (at < 0 || at >= static_cast<int>(errors.size())) return false;
            errno = errors[static_cast<std::size_t>(at)];
            return true;
        };
        m_calls.open = [this, &real, fails](const char* path, int flags, unsigned mode) {
            if (fails("open " + std::string(path))) return -1;
            const int fd = real.open(path, flags, mode);
            if (fd >= 0) m_names[fd] = path;
            return fd;
        };
        m_calls.read = [this, &real, fails](int fd, char* bytes, std::size_t size) -> long {
            if (fails("read " + m_names[fd])) return -1;
            return real.read(fd, bytes, size);
        };
        m_calls.fstat = [this, &real, fails](int fd, struct stat* info) {
            if (fails("fstat " + m_names[fd])) return -1;
            return real.fstat(fd, info);
        };
        m_calls.stat = [&real, fails](const char* path, struct stat* info) {
            if (fails("stat " + std::string(path))) return -1;
            return real.stat(path, info);
        };
        SaveArchive::SetFileCalls(&m_calls);
    }
    ~FailingRead() { SaveArchive::SetFileCalls(nullptr); }
    FailingRead(const FailingRead&) = delete;
    FailingRead& operator=(const FailingRead&) = delete;
    int Calls(const std::string& call) const {
        const auto it = m_counts.find(call);
        return it == m_counts.end() ? 0 : it->second;
    }

private:
    SaveArchive::FileCalls m_calls;
    std::map<int, std::string> m_names;
    std::map<std::string, int> m_counts;
};

}  // namespace test
