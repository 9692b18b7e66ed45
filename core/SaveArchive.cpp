#include "core/SaveArchive.h"

#include "core/ArchiveFile.h"
#include "core/FileOutcome.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "core/Exceptions.h"
#include "core/Localization.h"
#include "core/RegularFile.h"

namespace SaveArchive {

namespace {

// A flush refused because the disk, or what stands for it, has none: fsync
// gives EINVAL and EROFS for a file that cannot be synced, a file system
// without the call gives ENOSYS (as FUSE does), and some network and FUSE
// file systems give EOPNOTSUPP (ENOTSUP on other systems). Waiting or trying
// again changes nothing, and nothing was lost: the bytes went to the system.
// EIO, ENOSPC and the rest say the bytes may not reach the disk.
bool FlushUnsupported(int error) {
    switch (error) {
        case EINVAL:
        case EROFS:
        case ENOSYS:
        case EOPNOTSUPP:
#if defined(ENOTSUP) && ENOTSUP != EOPNOTSUPP
        case ENOTSUP:
#endif
            return true;
        default: return false;
    }
}

}  // namespace

const char* WriteErrorKey(WriteStep step, int error) {
    // Whatever the step.
    switch (error) {
        case ENOSPC:
        case EDQUOT: return "file.write_error.disk_full";
        case EIO: return "file.write_error.disk_error";
        case EMFILE:
        case ENFILE: return "file.write_error.too_many_open";
        case ENOMEM: return "file.write_error.out_of_memory";
        case ENOTDIR: return "file.write_error.not_folder";
        case ELOOP: return "file.write_error.link";
        case ENAMETOOLONG: return "file.write_error.name_too_long";
        default: break;
    }
    switch (step) {
        // The file is in place by then: nothing here may say it is not
        // written, nor that writing there is not allowed.
        case WriteStep::FolderOpen:
            if (error == EACCES || error == EPERM) return "file.write_error.folder_not_readable";
            // Gone after the new name was in place: moved or removed.
            if (error == ENOENT) return "file.write_error.folder_removed";
            return "file.write_error.folder_not_opened";
        case WriteStep::FolderFlush:
        case WriteStep::Flush:
            // The disk (or what stands for it) has no flush at all.
            if (FlushUnsupported(error)) return "file.write_error.no_flush";
            return step == WriteStep::Flush ? "file.write_error.not_flushed" : "file.write_error.folder_not_flushed";
        default: break;
    }
    switch (error) {
        case EFBIG: return "file.write_error.too_large";
        case EACCES:
        case EPERM: return "file.write_error.not_allowed";
        case EROFS: return "file.write_error.read_only";
        case EISDIR: return "file.write_error.folder_in_way";
        // Renaming: the new file or its folder went while it was written.
        case ENOENT: return step == WriteStep::Rename ? "file.write_error.vanished" : "file.write_error.missing";
        // Renaming over a folder that holds something.
        case ENOTEMPTY: return "file.write_error.folder_in_way";
        case EEXIST: return step == WriteStep::Rename ? "file.write_error.folder_in_way" : "file.write_error.taken";
        case EBUSY:
        case ETXTBSY: return "file.write_error.busy";
        default: return "file.write_error.other";
    }
}

const char* WriteErrorKey(const std::exception& error) {
    if (const auto* write = dynamic_cast<const WriteError*>(&error)) return WriteErrorKey(write->Step(), write->Error());
    return WriteErrorKey(WriteStep::Folder, 0);
}

std::string DescribeWriteError(const std::exception& error) {
    Localization* texts = Localization::GetInstance();
    std::string words = texts->GetLocalization(WriteErrorKey(error));
    const auto* write = dynamic_cast<const WriteError*>(&error);
    if (write && !write->ShownPath().empty()) words += " (" + write->ShownPath() + ")";
    return words;
}

bool LeftOldFile(const std::exception& error) {
    const auto* write = dynamic_cast<const WriteError*>(&error);
    return !write || write->LeftOldFile();
}

FileOutcome FileOutcome::OfWrite(const std::exception& error) {
    FileOutcome outcome;
    outcome.m_kind = LeftOldFile(error) ? Kind::NotWritten : Kind::Unconfirmed;
    outcome.m_detail = error.what();
    // The writer's own exception comes before anything is touched.
    outcome.m_hadOldFile = true;
    if (const auto* write = dynamic_cast<const WriteError*>(&error)) {
        outcome.m_path = write->ShownPath();
        outcome.m_step = write->Step();
        outcome.m_error = write->Error();
        outcome.m_hadOldFile = write->HadOldFile();
    }
    return outcome;
}

FileOutcome FileOutcome::NotRead(std::string detail, int error) {
    FileOutcome outcome;
    outcome.m_kind = Kind::NotRead;
    outcome.m_detail = std::move(detail);
    outcome.m_error = error;
    return outcome;
}

FileOutcome FileOutcome::Unreadable(std::string detail) {
    FileOutcome outcome;
    outcome.m_kind = Kind::Unreadable;
    outcome.m_detail = std::move(detail);
    return outcome;
}

FileOutcome FileOutcome::Damaged(std::string detail) {
    FileOutcome outcome;
    outcome.m_kind = Kind::Damaged;
    outcome.m_detail = std::move(detail);
    return outcome;
}

const char* FileOutcome::Key() const {
    switch (m_kind) {
        case Kind::Done: return "";
        case Kind::Unconfirmed:
        case Kind::NotWritten: return WriteErrorKey(m_step, m_error);
        case Kind::Unreadable: return "file.read_error.unreadable";
        case Kind::NotRead:
            switch (m_error) {
                case EIO: return "file.write_error.disk_error";
                case EMFILE:
                case ENFILE: return "file.write_error.too_many_open";
                case ENOMEM: return "file.write_error.out_of_memory";
                case EACCES:
                case EPERM: return "file.read_error.not_allowed";
                case EINTR: return "file.read_error.interrupted";
                default: return "file.read_error.other";
            }
        case Kind::Damaged: return "file.read_error.damaged";
    }
    return "";
}

std::string FileOutcome::Describe() const {
    Localization* texts = Localization::GetInstance();
    // An error without words of its own is told in the system's.
    if (m_kind == Kind::NotRead && std::strcmp(Key(), "file.read_error.other") == 0) {
        std::vector<std::string> reason{std::strerror(m_error)};
        return texts->GetLocalizationWithStrings(Key(), &reason);
    }
    std::string words = texts->GetLocalization(Key());
    if (!m_path.empty()) words += " (" + m_path + ")";
    return words;
}

namespace {

FileCalls MakeSystemCalls() {
    const RegularFile::Calls& reading = RegularFile::SystemCalls();
    FileCalls calls;
    calls.open = reading.open;
    calls.write = [](int fd, const char* bytes, std::size_t size) { return static_cast<long>(::write(fd, bytes, size)); };
    calls.read = reading.read;
    calls.sync = [](int fd) { return ::fsync(fd); };
    calls.close = reading.close;
    calls.rename = [](const char* from, const char* to) { return std::rename(from, to); };
    calls.unlink = [](const char* path) { return ::unlink(path); };
    calls.stat = [](const char* path, struct stat* info) { return ::stat(path, info); };
    calls.fstat = reading.fstat;
    return calls;
}

const FileCalls* g_calls = nullptr;

const FileCalls& Calls() { return g_calls ? *g_calls : SystemFileCalls(); }

[[noreturn]] void Fail(const std::string& what, const std::string& path, WriteStep step, int error,
                       bool leftOldFile = true, const std::string& shownPath = std::string()) {
    throw WriteError(what + ": " + path + " (" + std::strerror(error) + ")", path, step, error, leftOldFile,
                     shownPath);
}

// The folder the file lives in, made if it is missing; anything else at its
// name is no folder to write in.
void PrepareFolder(const std::filesystem::path& folder) {
    if (folder.empty()) return;
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode)) Fail("Not a folder", folder.string(), WriteStep::Folder, ENOTDIR);
        return;
    }
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) Fail("Could not create folder", folder.string(), WriteStep::Folder, ec.value());
}

// A new file at `temp` for the file at `path`, or a WriteError. What a
// write that died left there, a file or a link, is removed once (a link
// never followed); a folder is someone else's and stays. The player is told
// of `path`, but of `temp` where what stands there is in the way.
int CreateTemporary(const std::string& temp, const std::string& path) {
    const FileCalls& calls = Calls();
    auto fail = [&](const char* what, int error) {
        const bool inTheWay = error == EISDIR || error == EEXIST || error == ELOOP;
        Fail(what, temp, WriteStep::Create, error, true, inTheWay ? temp : path);
    };
    for (int attempt = 0;; ++attempt) {
        const int fd = calls.open(temp.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        const int error = errno;
        if (error != EEXIST) fail("Could not create file", error);
        struct stat info {};
        const bool there = ::lstat(temp.c_str(), &info) == 0;
        if (there && S_ISDIR(info.st_mode)) fail("Could not create file", EISDIR);
        if (attempt > 0) fail("Could not create file", EEXIST);
        if (there && calls.unlink(temp.c_str()) != 0 && errno != ENOENT) fail("Could not remove file", errno);
    }
}

// Flushes the folder's entries, so the new name is on the disk too.
void SyncFolder(const std::filesystem::path& folder) {
    const FileCalls& calls = Calls();
    const std::string name = folder.empty() ? std::string(".") : folder.string();
    const int fd = calls.open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) Fail("Could not open folder", name, WriteStep::FolderOpen, errno, false);
    if (calls.sync(fd) != 0) {
        const int error = errno;
        calls.close(fd);
        Fail("Could not flush folder", name, WriteStep::FolderFlush, error, false);
    }
    calls.close(fd);
}

// The write itself, from the folder to the folder's flush.
void WriteInPlace(const std::string& path, const std::string& bytes) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    PrepareFolder(folder);
    const std::string temp = path + ".tmp";
    const FileCalls& calls = Calls();
    const int fd = CreateTemporary(temp, path);
    // The temporary file goes with the failure: the player is told of the
    // file it was to become.
    auto failHere = [&](const char* what, WriteStep step, int error) {
        calls.close(fd);
        calls.unlink(temp.c_str());
        Fail(what, temp, step, error, true, path);
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long written = calls.write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) failHere("Could not write file", WriteStep::Write, written < 0 ? errno : EIO);
        done += static_cast<std::size_t>(written);
    }
    // The data reaches the disk before the name: a crash never leaves the
    // new name over a file without its bytes. A disk with no flush at all
    // cannot do better, and refusing it every write would never save.
    int unsupportedFlush = 0;
    if (calls.sync(fd) != 0) {
        const int error = errno;
        if (!FlushUnsupported(error)) failHere("Could not flush file", WriteStep::Flush, error);
        unsupportedFlush = error;
    }
    if (calls.close(fd) != 0) {
        const int error = errno;
        calls.unlink(temp.c_str());
        Fail("Could not write file", temp, WriteStep::Close, error, true, path);
    }
    if (calls.rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        calls.unlink(temp.c_str());
        Fail("Could not replace file", path, WriteStep::Rename, error);
    }
    if (unsupportedFlush != 0) {
        // The folder is flushed all the same, for what it is worth.
        try {
            SyncFolder(folder);
        } catch (const WriteError&) {
        }
        Fail("Could not flush file", path, WriteStep::Flush, unsupportedFlush, false);
    }
    SyncFolder(folder);
}

}  // namespace

const FileCalls& SystemFileCalls() {
    static const FileCalls calls = MakeSystemCalls();
    return calls;
}

void SetFileCalls(const FileCalls* calls) { g_calls = calls; }

bool RemoveStaleTemporary(const std::string& path) {
    const std::string temp = path + ".tmp";
    struct stat info {};
    if (::lstat(temp.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR;
    if (S_ISDIR(info.st_mode)) return false;
    // A link is removed, never followed: what it points at is not ours.
    return ::unlink(temp.c_str()) == 0 || errno == ENOENT;
}

void WriteFileAtomically(const std::string& path, const std::function<void(Output&)>& write) {
    // The whole archive is made in memory first (a few kilobytes): a writer
    // that throws leaves no file behind, and the bytes go out in one piece.
    std::ostringstream buffer(std::ios::binary);
    {
        Output archive(buffer);
        write(archive);
    }
    const std::string bytes = buffer.str();

    // Whether a failed write kept a file: known from here, not from a look
    // after the failure, which may fail for the same reason (too many files
    // open). A look that fails says nothing: the file may be there.
    struct stat old {};
    const bool hadOldFile =
        ::stat(path.c_str(), &old) == 0 ? S_ISREG(old.st_mode) : (errno != ENOENT && errno != ENOTDIR);
    try {
        WriteInPlace(path, bytes);
    } catch (WriteError& error) {
        error.SetHadOldFile(hadOldFile);
        throw;
    }
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::size_t maxSize) {
    const FileCalls& calls = Calls();
    const RegularFile::Calls reading{calls.open, calls.read, calls.close, calls.fstat};
    int error = 0;
    const RegularFile::Result result = RegularFile::ReadAll(path, maxSize, bytes, reading, error);
    switch (result) {
        case RegularFile::Result::Read: return true;
        case RegularFile::Result::Missing: return false;
        case RegularFile::Result::TooLarge: throw GenericException("File too large: " + path);
        case RegularFile::Result::NotRegular: throw GenericException("Not a regular file: " + path);
        case RegularFile::Result::CannotOpen:
            throw ReadError("Could not open file: " + path + " (" + std::strerror(error) + ")", error);
        case RegularFile::Result::ReadError: break;
    }
    throw ReadError("Could not read file: " + path + " (" + std::strerror(error) + ")", error);
}

bool MayBeThere(const std::string& path) {
    struct stat info {};
    if (Calls().stat(path.c_str(), &info) == 0) return S_ISREG(info.st_mode);
    return errno != ENOENT && errno != ENOTDIR;
}

bool MoveAside(const std::string& path, std::string* keptAs) {
    // A refused file may be the only copy of a journey: one refused after it
    // takes the next free name, and only with all of them taken does the
    // oldest kept file go.
    std::string oldest;
    std::filesystem::file_time_type oldestTime{};
    for (int number = 1; number <= MaxKeptAside; ++number) {
        const std::string aside = path + ".bad" + (number == 1 ? std::string() : "." + std::to_string(number));
        struct stat info {};
        if (::lstat(aside.c_str(), &info) != 0) {
            if (errno != ENOENT) continue;
            if (std::rename(path.c_str(), aside.c_str()) != 0) return false;
            if (keptAs) *keptAs = aside;
            return true;
        }
        // Only a file of ours is ever replaced; a folder or a link stays.
        if (!S_ISREG(info.st_mode)) continue;
        std::error_code ec;
        const auto time = std::filesystem::last_write_time(aside, ec);
        if (!ec && (oldest.empty() || time < oldestTime)) {
            oldest = aside;
            oldestTime = time;
        }
    }
    if (oldest.empty() || std::rename(path.c_str(), oldest.c_str()) != 0) return false;
    if (keptAs) *keptAs = oldest;
    return true;
}

namespace {
bool IsLittleEndian() {
    const std::uint16_t one = 1;
    unsigned char first = 0;
    std::memcpy(&first, &one, 1);
    return first == 1;
}
}  // namespace

Input::Input(std::string bytes)
    : cereal::InputArchive<Input, cereal::AllowEmptyClassElision>(this), m_bytes(std::move(bytes)) {
    if (m_bytes.empty()) throw GenericException("Empty file");
    if (m_bytes[0] != 0 && m_bytes[0] != 1) throw GenericException("No byte-order mark");
    std::uint8_t littleEndian = 0;
    (*this)(littleEndian);
    m_swapBytes = (littleEndian == 1) != IsLittleEndian();
}

std::uint64_t LoadCount(Input& ar, std::uint64_t minBytes) {
    cereal::size_type count = 0;
    ar(cereal::make_size_tag(count));
    const std::uint64_t left = BytesLeft(ar);
    const std::uint64_t perElement = minBytes == 0 ? 1 : minBytes;
    if (count > left / perElement)
        throw cereal::Exception("Count " + std::to_string(count) + " larger than the " + std::to_string(left) +
                                " bytes left");
    return count;
}

void load(Input& ar, std::string& text) {
    const std::uint64_t size = LoadCount(ar, 1);
    text.resize(static_cast<std::size_t>(size));
    if (size > 0) ar(cereal::binary_data(&text[0], static_cast<std::size_t>(size)));
}

void Bool(Input& ar, bool& value) {
    std::uint8_t byte = 0;
    ar(byte);
    if (byte > 1) throw cereal::Exception("Bool value " + std::to_string(byte) + " out of range");
    value = byte == 1;
}

}  // namespace SaveArchive
