#include "core/FileConfig.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

std::string trim(std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

namespace {

// Reads one line, without its line feed and a carriage return before it.
bool ReadLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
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
    std::ifstream in(fileName);
    if (!in.is_open()) return;
    std::string line;
    while (ReadLine(in, line)) {
        if (!TakesPart(line)) continue;
        const auto eq = line.find('=');
        std::string key = line.substr(0, eq);
        std::string value = line.substr(eq + 1);
        m_values[trim(key)] = trim(value);
    }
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
        std::ifstream in(m_fileName);
        if (!in.is_open()) {
            // A file that exists but cannot be read is the player's: keep it.
            std::error_code ec;
            if (std::filesystem::exists(m_fileName, ec) || ec) return false;
        } else {
            std::string line;
            while (ReadLine(in, line)) lines.push_back(line);
            if (in.bad()) return false;
        }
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
