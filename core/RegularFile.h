#pragma once
// Reading a file whose path anyone may have put anything at: only a regular
// file (symbolic links followed) is read, never a FIFO, a device or a folder,
// and never more than a cap. Opening never blocks. Every loader of the game
// (configuration, texts, letter chances, progress, save game) reads through
// this, so a special or oversized file is refused the same way everywhere.
#include <cstddef>
#include <functional>
#include <string>

struct stat;

class RegularFile {
public:
    enum class Result {
        Read,        // the whole file is in the bytes
        Missing,     // nothing at the path (or a folder on the way is none)
        CannotOpen,  // something is there but cannot be opened (permissions)
        NotRegular,  // a FIFO, device, socket or folder
        TooLarge,    // more bytes than the cap
        ReadError,   // the read itself failed
    };

    // The calls a read makes, answering as the system's do (-1 and errno on
    // failure): the save and the progress file are read through the calls
    // their writes use, so a test can make any of them fail. `fstat` looks
    // at the file just opened.
    struct Calls {
        std::function<int(const char* path, int flags, unsigned mode)> open;
        std::function<long(int fd, char* bytes, std::size_t size)> read;
        std::function<int(int fd)> close;
        std::function<int(int fd, struct stat* info)> fstat;
    };
    // Every call of a read (the open, the look at the open file, each read)
    // interrupted is tried again, up to this often in a row; once more
    // counts as failed: a signal that never stops coming must not hold the
    // game forever.
    static constexpr int MaxInterrupts = 8;
    // The system's own open, read, close and fstat.
    static const Calls& SystemCalls();

    // Reads the whole file into `bytes` (emptied first; left empty unless Read).
    static Result ReadAll(const std::string& path, std::size_t maxBytes, std::string& bytes);
    // The same through `calls`; `error` gets the system's error number of a
    // CannotOpen or ReadError (0 otherwise).
    static Result ReadAll(const std::string& path, std::size_t maxBytes, std::string& bytes, const Calls& calls,
                          int& error);
    // Whether the path can be opened as a regular file, without reading it.
    static Result Check(const std::string& path);
    // A few words on a result other than Read, for messages.
    static const char* Describe(Result result);
};
