#include "core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Opens without blocking (a FIFO with no writer would otherwise wait forever)
// and checks what is there through the descriptor, so nothing can be swapped
// in between the check and the read.
RegularFile::Result Open(const std::string& path, int& fd, off_t& size) {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? RegularFile::Result::Missing
                                                             : RegularFile::Result::CannotOpen;
    struct stat info {};
    if (::fstat(fd, &info) != 0) return RegularFile::Result::ReadError;
    if (!S_ISREG(info.st_mode)) return RegularFile::Result::NotRegular;
    size = info.st_size;
    return RegularFile::Result::Read;
}

class Descriptor {
public:
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

RegularFile::Result RegularFile::ReadAll(const std::string& path, std::size_t maxBytes, std::string& bytes) {
    bytes.clear();
    Descriptor file;
    off_t size = 0;
    const Result opened = Open(path, file.fd, size);
    if (opened != Result::Read) return opened;
    if (size < 0 || static_cast<unsigned long long>(size) > maxBytes) return Result::TooLarge;
    // The file may grow while it is read: read in pieces and stop past the cap.
    char chunk[16384];
    while (true) {
        const ssize_t got = ::read(file.fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            bytes.clear();
            return Result::ReadError;
        }
        if (got == 0) break;
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            bytes.clear();
            return Result::TooLarge;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return Result::Read;
}

RegularFile::Result RegularFile::Check(const std::string& path) {
    Descriptor file;
    off_t size = 0;
    return Open(path, file.fd, size);
}

const char* RegularFile::Describe(Result result) {
    switch (result) {
        case Result::Read: return "read";
        case Result::Missing: return "missing";
        case Result::CannotOpen: return "cannot be opened";
        case Result::NotRegular: return "not a regular file";
        case Result::TooLarge: return "too large";
        case Result::ReadError: return "could not be read";
    }
    return "unknown";
}
