#pragma once
// A key-value text file: "key = value" lines; a line takes part only if it
// sorts after "//" byte-wise and holds an '='. Blanks (code 32 only) are
// trimmed from key and value; the last line of a key wins. Backs the
// configuration, the localization and the letter chances.
#include <cstddef>
#include <map>
#include <string>

// The text without blanks (code 32) at both ends.
std::string trim(std::string& text);

class FileConfig {
public:
    // Real files hold a few hundred kilobytes at most; a larger one, or
    // anything but a regular file, is read as no file (with one line on
    // standard output), and a longer line as no line.
    static constexpr std::size_t MaxFileSize = 4u * 1024u * 1024u;
    static constexpr std::size_t MaxLineLength = 16u * 1024u;

    FileConfig() = default;
    virtual ~FileConfig() = default;

    // Adds every line that takes part; does not empty the map first. A file
    // that cannot be opened adds nothing.
    void LoadFromFile(std::string fileName);
    // The value under the key, or the key itself when it is absent.
    std::string GetString(std::string key);
    // Sets the value; with write true also rewrites the file (every line of
    // the key replaced, all other lines kept). The rewrite goes through a
    // temporary file beside it and a rename, so a failed write never loses the
    // file; a file that exists but cannot be read is left alone. Returns
    // whether the file now holds the value.
    bool UpdateKey(std::string key, std::string value, bool write);

protected:
    void ClearValues() { m_values.clear(); }
    // Every entry read, in ascending key order.
    const std::map<std::string, std::string>& GetValues() const { return m_values; }

private:
    std::string m_fileName;
    std::map<std::string, std::string> m_values;
};
