#pragma once
// The game's files on the disk: written atomically through a temporary file,
// read whole into memory (never more than a bound), and a damaged one moved
// aside. The archive that fills or reads the bytes is core/SaveArchive.h.
#include <cstddef>
#include <functional>
#include <string>

#include "core/FileOutcome.h"
#include "core/SaveArchiveFwd.h"

struct stat;

namespace SaveArchive {

// Real files are a few kilobytes; anything beyond this is refused unread.
constexpr std::size_t MaxFileSize = 16u * 1024u * 1024u;

// The system calls a write or a read makes, answering as they do (-1 and
// errno on failure): `stat` is the look at a path that opens nothing,
// `fstat` the look at a file just opened. Tests put their own in place to
// watch the order or make one fail; SetFileCalls(nullptr) puts the
// system's back.
struct FileCalls {
    std::function<int(const char* path, int flags, unsigned mode)> open;
    std::function<long(int fd, const char* bytes, std::size_t size)> write;
    std::function<long(int fd, char* bytes, std::size_t size)> read;
    std::function<int(int fd)> sync;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(const char* path)> unlink;
    std::function<int(const char* path, struct stat* info)> stat;
    std::function<int(int fd, struct stat* info)> fstat;
};
const FileCalls& SystemFileCalls();
void SetFileCalls(const FileCalls* calls);

// Writes the archive that `write` fills to a new temporary file beside
// `path` ("<path>.tmp"), made so that it can only be a new file of ours (a
// link or anything else at that name is removed once, never followed or
// written into; a folder there stays), flushes it to the disk, renames it
// over `path` and flushes the folder, so that after a power cut the name
// holds either the old file or the whole new one. The folder is created if
// it is missing. On any failure the temporary file is removed, the old file
// is left as it was (unless only a flush failed) and a WriteError is thrown;
// the writer's own exception passes before anything is created. A file's
// flush the disk refuses as unsupported does not stop the write: the file
// is put in place and the WriteError then says it is not confirmed.
void WriteFileAtomically(const std::string& path, const std::function<void(Output&)>& write);

// Removes a file that a write killed half way left at "<path>.tmp" (a
// folder there is someone else's and stays). True when nothing is left.
bool RemoveStaleTemporary(const std::string& path);

// A look at the path through the FileCalls, opening nothing (a FIFO there
// must not block, and too many open files do not hide a file): false when
// nothing is there or something that is no regular file; true for a
// regular file, and for a look that failed for any other reason (no memory,
// a disk error), which says nothing of what is there: the read that follows
// finds out and tells.
bool MayBeThere(const std::string& path);

// Reads the whole file into `bytes` through the FileCalls. False when nothing
// is there; throws ReadError when the system cannot open or read it, and
// GenericException when it is larger than `maxSize` or is no regular file (a
// FIFO, a device). Never blocks.
bool ReadWholeFile(const std::string& path, std::string& bytes, std::size_t maxSize = MaxFileSize);

// Moves a damaged file aside, so the next write does not destroy what might
// still be recovered: to "<path>.bad", or while that is taken to the first
// free of "<path>.bad.2" to "<path>.bad.<MaxKeptAside>"; an earlier file kept
// aside is never replaced while a name is free, and with every name taken
// only the oldest of them goes. `keptAs`, when given, gets the name used.
// False when it could not be moved.
constexpr int MaxKeptAside = 5;
bool MoveAside(const std::string& path, std::string* keptAs = nullptr);

}  // namespace SaveArchive
