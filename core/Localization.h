#pragma once
// Every text shown to the player, by dotted key, from
// "data/localization_en.txt". A key missing from the file is returned as is.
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

private:
    Localization() = default;

    static inline Localization* m_instance = nullptr;
    Languages m_language = English;
};
