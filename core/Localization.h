#pragma once
// Every text shown to the player, by dotted key, from
// "data/localization_en.txt". A key missing from the file is returned as is.
// Placeholders: "%N" is the N-th value (N a digit, counting from 0); with
// numbers also "%N%" (the number as a percentage) and "%N/" (100 divided by
// the number, as a percentage). Numbers are written like "%.3g" in the classic
// locale, whatever the process locale is. A malformed placeholder is dropped.
#include <string>
#include <vector>

#include "core/FileConfig.h"

class Localization : private FileConfig {
public:
    enum Languages { English = 0 };

    static Localization* GetInstance();
    ~Localization() override = default;

    // Empties the texts and reads the file.
    void LoadLocalizationFile(std::string fileName, Localization::Languages language);
    std::string GetLocalization(std::string key);
    // The text of the key with its number placeholders filled.
    std::string GetLocalizationWithFloats(std::string key, std::vector<float>* values);
    // The text of the key with its text placeholders filled.
    std::string GetLocalizationWithStrings(std::string key, std::vector<std::string>* values);

private:
    Localization() = default;

    static inline Localization* m_instance = nullptr;
    Languages m_language = English;
};

// Fills number placeholders. Consumes `text` (it is left empty) and returns the
// filled text; filled values are never scanned again. Null values count as none.
std::string format(std::string& text, std::vector<float>* values);
// Fills text placeholders, the same way.
std::string formatWithStrings(std::string& text, std::vector<std::string>* values);
// A number as the texts show it: three significant digits, general notation,
// a point as decimal separator (12, 0.25, 33.3, 1.5e+03).
std::string FormatNumber(float value);
