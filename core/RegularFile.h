#pragma once
// Reading a file whose path anyone may have put anything at: only a regular
// file (symbolic links followed) is read, never a FIFO, a device or a folder,
// and never more than a cap. Opening never blocks. Every loader of the game
// (configuration, texts, letter chances, progress, save game) reads through
// this, so a special or oversized file is refused the same way everywhere.
#include <cstddef>
#include <string>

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

    // Reads the whole file into `bytes` (emptied first; left empty unless Read).
    static Result ReadAll(const std::string& path, std::size_t maxBytes, std::string& bytes);
    // Whether the path can be opened as a regular file, without reading it.
    static Result Check(const std::string& path);
    // A few words on a result other than Read, for messages.
    static const char* Describe(Result result);
};
