/*
 * Reads a file only after opening it without blocking and confirming, through fstat on that same
 * descriptor, that it is a regular file; it then reads 16384-byte pieces up to a cap. Every system
 * call goes through a Calls table, so a test can make any step fail. Descriptor closes whatever
 * Open opened on each return path, and Check runs the same open-and-look without reading.
 */
#include "core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Owns one descriptor and closes it through the table's own close; copying is deleted so it is
// closed once. It keeps a reference, so the Calls table must outlive it.
class Descriptor {
public:
    explicit Descriptor(const RegularFile::Calls& calls) : m_calls(calls) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) m_calls.close(fd);
    }

private:
    const RegularFile::Calls& m_calls;
};

// Opens without blocking (a FIFO with no writer would otherwise wait forever)
// and checks what is there through the descriptor, so nothing can be swapped
// in between the check and the read.
RegularFile::Result Open(const std::string& path, const RegularFile::Calls& calls, Descriptor& file, off_t& size,
                         int& error) {
    error = 0;
    // Interrupts 0 to 7 retry, so open runs at most nine times; a ninth interrupted open returns
    // CannotOpen with error EINTR.
    for (int interrupts = 0;; ++interrupts) {
        file.fd = calls.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
        if (file.fd >= 0) break;
        error = errno;
        if (error == EINTR && interrupts < RegularFile::MaxInterrupts) continue;
        if (error == ENOENT || error == ENOTDIR) return RegularFile::Result::Missing;
        return RegularFile::Result::CannotOpen;
    }
    // Cleared so that an open which succeeded after EINTR leaves no stale number behind.
    error = 0;
    struct stat info {};
    for (int interrupts = 0; calls.fstat(file.fd, &info) != 0; ++interrupts) {
        error = errno;
        if (error == EINTR && interrupts < RegularFile::MaxInterrupts) continue;
        return RegularFile::Result::ReadError;
    }
    error = 0;
    if (!S_ISREG(info.st_mode)) return RegularFile::Result::NotRegular;
    size = info.st_size;
    return RegularFile::Result::Read;
}

}  // namespace

const RegularFile::Calls& RegularFile::SystemCalls() {
    static const Calls calls{
        [](const char* path, int flags, unsigned mode) { return ::open(path, flags, static_cast<mode_t>(mode)); },
        [](int fd, char* bytes, std::size_t size) { return static_cast<long>(::read(fd, bytes, size)); },
        [](int fd) { return ::close(fd); },
        [](int fd, struct stat* info) { return ::fstat(fd, info); }};
    return calls;
}

RegularFile::Result RegularFile::ReadAll(const std::string& path, std::size_t maxBytes, std::string& bytes) {
    int error = 0;
    return ReadAll(path, maxBytes, bytes, SystemCalls(), error);
}

RegularFile::Result RegularFile::ReadAll(const std::string& path, std::size_t maxBytes, std::string& bytes,
                                         const Calls& calls, int& error) {
    bytes.clear();
    Descriptor file(calls);
    off_t size = 0;
    const Result opened = Open(path, calls, file, size, error);
    if (opened != Result::Read) return opened;
    // Refused before any read: with a cap of 1000 and fstat reporting 1001 bytes, nothing is read.
    if (size < 0 || static_cast<unsigned long long>(size) > maxBytes) return Result::TooLarge;
    // The file may grow while it is read: read in pieces and stop past the cap.
    char chunk[16384];
    int interrupts = 0;
    while (true) {
        const long got = calls.read(file.fd, chunk, sizeof chunk);
        if (got < 0) {
            error = errno;
            // Post-increment gives the same eight retries as open; the reset after a good read
            // means only interruptions in a row count.
            if (error == EINTR && interrupts++ < MaxInterrupts) continue;
            bytes.clear();
            return Result::ReadError;
        }
        interrupts = 0;
        if (got == 0) break;
        // Catches growth after fstat: with a cap of 20000, chunks of 16384 then 4000 reach 20384,
        // so TooLarge is returned and the bytes are emptied.
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            bytes.clear();
            return Result::TooLarge;
        }
        bytes.append(chunk, static_cast<std::size_t>(got));
    }
    error = 0;
    return Result::Read;
}

RegularFile::Result RegularFile::Check(const std::string& path) {
    Descriptor file(SystemCalls());
    off_t size = 0;
    int error = 0;
    // The size is discarded; Read here only means an openable regular file, and the descriptor
    // closes on return.
    return Open(path, SystemCalls(), file, size, error);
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
    // Reached only for a value outside the listed results.
    return "unknown";
}
