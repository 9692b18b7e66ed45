#pragma once
// What reading or writing one of the game's files came to, and the steps a
// write goes through: the small part of the save files that whoever tells
// the player about them needs, without the archive or the file calls.
#include <exception>
#include <string>
#include <utility>

#include "core/Exceptions.h"

namespace SaveArchive {

// The steps of a write, in their order: an error means something else at
// each (too many open files stops the folder's opening after the file is in
// place, not the file's writing).
enum class WriteStep {
    Folder,       // finding or making the folder
    Create,       // making the temporary file
    Write,        // its bytes
    Flush,        // its flush to the disk
    Close,        // its closing
    Rename,       // the new name over the old file
    FolderOpen,   // opening the folder for its flush (the file is in place)
    FolderFlush,  // the folder's flush (the file is in place)
};

// A file that could not be written: the path that failed, the step and the
// system's error number, whether the file the write was to replace is still
// as it was (false only once the new file has taken its name), and whether
// there was such a file when the write began. The path told to the player
// is the file that was to be written (saves/save.data) where the step that
// failed was on its temporary file, which is never left on the disk: only
// the message, for the log, names that. Where something standing at the
// temporary name is in the way (a folder, a link), that name is told.
class WriteError : public GenericException {
public:
    WriteError(std::string message, std::string path, WriteStep step, int error, bool leftOldFile = true,
               std::string shownPath = std::string())
        : GenericException(std::move(message)),
          m_path(std::move(path)),
          m_shownPath(shownPath.empty() ? m_path : std::move(shownPath)),
          m_step(step),
          m_error(error),
          m_leftOldFile(leftOldFile) {}
    int Error() const { return m_error; }
    WriteStep Step() const { return m_step; }
    // The path the failing call was made on.
    const std::string& Path() const { return m_path; }
    // The path the player is told of.
    const std::string& ShownPath() const { return m_shownPath; }
    bool LeftOldFile() const { return m_leftOldFile; }
    bool HadOldFile() const { return m_hadOldFile; }
    void SetHadOldFile(bool had) { m_hadOldFile = had; }

private:
    std::string m_path;
    std::string m_shownPath;
    WriteStep m_step;
    int m_error;
    bool m_leftOldFile;
    bool m_hadOldFile = true;
};

// A file that is there but that the system could not open or read this
// time (a disk error, too many open files, no memory, no permission): its
// bytes may be fine, so it is left where it is.
class ReadError : public GenericException {
public:
    ReadError(std::string message, int error) : GenericException(std::move(message)), m_error(error) {}
    int Error() const { return m_error; }

private:
    int m_error;
};

// The localization key of a few words for the player on why that step of a
// write failed (a full disk, a file-size limit, a folder in the way, ...);
// the words fit the sentence that says whether the game was saved.
const char* WriteErrorKey(WriteStep step, int error);
// The same for any exception a write raised.
const char* WriteErrorKey(const std::exception& error);
// Those words and the path told to the player, localized: "too many files
// are open (saves/save.data)"; the words alone when no path is known.
std::string DescribeWriteError(const std::exception& error);
// Whether a failed write left the file it was to replace as it was.
bool LeftOldFile(const std::exception& error);

// What reading or writing one of the game's files (the save, the progress)
// came to: the one answer every such read and write gives, so the controller
// turns them into the player's words in one place.
class FileOutcome {
public:
    enum class Kind {
        Done,         // read whole, or written and flushed to the disk
        Unconfirmed,  // written and in place, but the folder's flush failed
        NotWritten,   // the write failed; the file it was to replace is as it was
        Unreadable,   // nothing to read there
        NotRead,      // there, but the system could not read it this time; left in place
        Damaged,      // read, but refused
    };

    FileOutcome() = default;
    // What a write that threw came to: a WriteError after the new file took
    // its name is Unconfirmed, any other error NotWritten.
    static FileOutcome OfWrite(const std::exception& error);
    static FileOutcome Unreadable(std::string detail);
    static FileOutcome NotRead(std::string detail, int error);
    static FileOutcome Damaged(std::string detail);

    Kind GetKind() const { return m_kind; }
    bool IsDone() const { return m_kind == Kind::Done; }
    // The new file holds the name (it may not be on the disk yet).
    bool IsInPlace() const { return m_kind == Kind::Done || m_kind == Kind::Unconfirmed; }
    // A write that failed before its new file took the name, over a file
    // that was there: that file is as it was.
    bool KeptOldFile() const { return m_kind == Kind::NotWritten && m_hadOldFile; }
    // The localization key of a few words on why it failed or is not confirmed.
    const char* Key() const;
    // Those words localized, with the path told to the player: "too many
    // files are open (saves/save.data)".
    std::string Describe() const;
    // The system's own words, for the log (with the temporary file's name).
    const std::string& Detail() const { return m_detail; }
    // The path told to the player (WriteError::ShownPath).
    const std::string& Path() const { return m_path; }
    WriteStep Step() const { return m_step; }
    int Error() const { return m_error; }

private:
    Kind m_kind = Kind::Done;
    std::string m_detail;
    std::string m_path;
    WriteStep m_step = WriteStep::Folder;
    int m_error = 0;
    bool m_hadOldFile = false;
};

}  // namespace SaveArchive
