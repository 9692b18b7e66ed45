#include "core/FileConfig.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <vector>

#include "core/RegularFile.h"

std::string trim(std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

namespace {

// Calls `line` for every line of the text. A line ends at a line feed; a
// carriage return directly before it is not part of the line, one that ends
// the text is. A last line without a line feed counts too.
template <typename F>
void ForEachLine(const std::string& text, F line) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t feed = text.find('\n', start);
        if (feed == std::string::npos) {
            line(text.substr(start));
            return;
        }
        std::size_t end = feed;
        if (end > start && text[end - 1] == '\r') --end;
        line(text.substr(start, end - start));
        start = feed + 1;
    }
}

// std::string compares as unsigned bytes, which is the rule the files follow.
bool TakesPart(const std::string& line) {
    return line.compare("//") > 0 && line.find('=') != std::string::npos;
}

std::string TempPathBeside(const std::string& fileName) {
    const auto slash = fileName.find_last_of('/');
    return (slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1)) + "temp.txt";
}

}  // namespace

void FileConfig::LoadFromFile(std::string fileName) {
    m_fileName = fileName;
    std::string text;
    const RegularFile::Result result = RegularFile::ReadAll(fileName, MaxFileSize, text);
    if (result != RegularFile::Result::Read) {
        // A missing or unreadable file is an ordinary case: no keys, no word.
        if (result != RegularFile::Result::Missing && result != RegularFile::Result::CannotOpen)
            std::cout << "Ignoring " << fileName << ": " << RegularFile::Describe(result) << std::endl;
        return;
    }
    ForEachLine(text, [this](const std::string& line) {
        if (line.size() > MaxLineLength || !TakesPart(line)) return;
        const auto eq = line.find('=');
        std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        m_values[trim(key)] = trim(value);
    });
}

std::string FileConfig::GetString(std::string key) {
    const auto it = m_values.find(key);
    return it == m_values.end() ? key : it->second;
}

bool FileConfig::UpdateKey(std::string key, std::string value, bool write) {
    m_values[key] = value;
    if (!write || m_fileName.empty()) return false;

    std::vector<std::string> lines;
    {
        std::string text;
        const RegularFile::Result result = RegularFile::ReadAll(m_fileName, MaxFileSize, text);
        // Anything at the path that cannot be read whole (no permission, a
        // FIFO, a device, too large) is the player's: leave it alone.
        if (result != RegularFile::Result::Read && result != RegularFile::Result::Missing) return false;
        ForEachLine(text, [&lines](const std::string& line) { lines.push_back(line); });
    }

    bool found = false;
    for (auto& line : lines) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string lineKey = line.substr(0, eq);
        if (trim(lineKey) == key) {
            line = key + " = " + value;
            found = true;
        }
    }
    // A key the file lacks is appended, so a setting the player changed is
    // kept even when the file was written without it.
    if (!found) lines.push_back(key + " = " + value);

    const std::string temp = TempPathBeside(m_fileName);
    {
        // The temporary name is ours: whatever stands there (a link into
        // another file, a FIFO that would block the write) goes first.
        std::error_code ec;
        const auto status = std::filesystem::symlink_status(temp, ec);
        if (!ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status))
            std::filesystem::remove(temp, ec);
        std::ofstream out(temp, std::ios::trunc);
        for (const auto& line : lines) out << line << '\n';
        out.flush();
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return false;
        }
        out.close();
        if (out.fail()) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), m_fileName.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}
