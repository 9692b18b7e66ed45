#include "core/SaveArchive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "core/Exceptions.h"
#include "core/RegularFile.h"

namespace SaveArchive {

namespace {

// The archives made by a live InputFile, with their bounds. The game has one
// thread; a file being read is one entry.
std::map<const Input*, const InputFile*>& OpenInputs() {
    static std::map<const Input*, const InputFile*> inputs;
    return inputs;
}

}  // namespace

const char* WriteErrorKey(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return "file.write_error.disk_full";
        case EACCES:
        case EPERM:
        case EROFS: return "file.write_error.not_allowed";
        case ENOTDIR:
        case EISDIR:
        case ENOENT:
        case EEXIST:
        case ELOOP:
        case ENAMETOOLONG: return "file.write_error.folder";
        default: return "file.write_error.other";
    }
}

const char* WriteErrorKey(const std::exception& error) {
    if (const auto* write = dynamic_cast<const WriteError*>(&error)) return WriteErrorKey(write->Error());
    return WriteErrorKey(0);
}

bool RemoveStaleTemporary(const std::string& path) {
    const std::string temp = path + ".tmp";
    struct stat info {};
    if (::lstat(temp.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR;
    if (S_ISDIR(info.st_mode)) return false;
    // A link is removed, never followed: what it points at is not ours.
    return ::unlink(temp.c_str()) == 0 || errno == ENOENT;
}

void WriteFileAtomically(const std::string& path, const std::function<void(Output&)>& write) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    if (target.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec) throw WriteError("Could not create folder: " + target.parent_path().string(), ec.value());
    }
    const std::string temp = path + ".tmp";
    // Opening follows a link left at the temporary name: it goes first.
    RemoveStaleTemporary(path);
    errno = 0;
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    // Nothing was created when the open fails, so nothing is removed (the
    // temporary name may even be a folder of someone else's).
    if (!out.is_open()) throw WriteError("Could not write file: " + temp, errno);
    try {
        try {
            {
                Output archive(out);
                write(archive);
            }
            // cereal checks every write it makes, but not the final flush: a
            // full disk shows only here.
            out.flush();
            if (!out) throw WriteError("Could not write file: " + temp, errno);
            out.close();
            if (out.fail()) throw WriteError("Could not write file: " + temp, errno);
        } catch (const cereal::Exception& error) {
            // The archive's own error when the file took fewer bytes than
            // it was given (it writes to the buffer, past the stream's state).
            if (std::string(error.what()).rfind("Failed to write", 0) == 0) throw WriteError(error.what(), errno);
            throw;
        }
    } catch (...) {
        if (out.is_open()) out.close();
        std::remove(temp.c_str());
        throw;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(temp.c_str());
        throw WriteError("Could not replace file: " + path, error);
    }
}

bool ReadWholeFile(const std::string& path, std::string& bytes, std::size_t maxSize) {
    const RegularFile::Result result = RegularFile::ReadAll(path, maxSize, bytes);
    switch (result) {
        case RegularFile::Result::Read: return true;
        case RegularFile::Result::Missing:
        case RegularFile::Result::CannotOpen: return false;
        case RegularFile::Result::TooLarge: throw GenericException("File too large: " + path);
        case RegularFile::Result::NotRegular: throw GenericException("Not a regular file: " + path);
        case RegularFile::Result::ReadError: break;
    }
    throw GenericException("Could not read file: " + path);
}

bool MoveAside(const std::string& path) {
    const std::string aside = path + ".bad";
    return std::rename(path.c_str(), aside.c_str()) == 0;
}

InputFile::Buffer::Buffer(std::string& bytes) {
    char* begin = bytes.empty() ? nullptr : &bytes[0];
    setg(begin, begin, begin + bytes.size());
}

InputFile::InputFile(std::string bytes) : m_bytes(std::move(bytes)), m_buffer(m_bytes), m_stream(&m_buffer) {
    // cereal takes any first byte as a byte order; only 0 and 1 are ones.
    if (m_bytes.empty()) throw GenericException("Empty file");
    if (m_bytes[0] != 0 && m_bytes[0] != 1) throw GenericException("No byte-order mark");
    m_archive = std::make_unique<Input>(m_stream);
    OpenInputs()[m_archive.get()] = this;
}

InputFile::~InputFile() {
    if (m_archive) OpenInputs().erase(m_archive.get());
}

std::uint64_t InputFile::BytesLeft() const { return m_buffer.Left(); }

std::uint64_t BytesLeft(Input& ar) {
    const auto it = OpenInputs().find(&ar);
    if (it == OpenInputs().end()) throw GenericException("Archive without a known size");
    return it->second->BytesLeft();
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

void String(Input& ar, std::string& text) {
    const std::uint64_t size = LoadCount(ar, 1);
    text.resize(static_cast<std::size_t>(size));
    if (size > 0) ar(cereal::binary_data(&text[0], static_cast<std::size_t>(size)));
}

}  // namespace SaveArchive

namespace cereal {

void load(PortableBinaryInputArchive& ar, std::string& text) {
    size_type size = 0;
    ar(make_size_tag(size));
    const auto it = SaveArchive::OpenInputs().find(&ar);
    // An archive over a stream of unknown length (not one of ours) gets
    // cereal's own behaviour.
    if (it != SaveArchive::OpenInputs().end() && size > it->second->BytesLeft())
        throw Exception("String of " + std::to_string(size) + " bytes longer than the file");
    text.resize(static_cast<std::size_t>(size));
    if (size > 0) ar(binary_data(&text[0], static_cast<std::size_t>(size)));
}

}  // namespace cereal

namespace SaveArchive {

void Bool(Input& ar, bool& value) {
    std::uint8_t byte = 0;
    ar(byte);
    if (byte > 1) throw cereal::Exception("Bool value " + std::to_string(byte) + " out of range");
    value = byte == 1;
}

}  // namespace SaveArchive
