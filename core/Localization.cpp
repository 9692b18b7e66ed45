#include "core/Localization.h"

Localization* Localization::GetInstance() {
    if (!m_instance) {
        m_instance = new Localization();
        m_instance->LoadLocalizationFile("data/localization_en.txt", English);
    }
    return m_instance;
}

void Localization::LoadLocalizationFile(std::string fileName, Localization::Languages language) {
    ClearValues();
    m_language = language;
    LoadFromFile(fileName);
}

std::string Localization::GetLocalization(std::string key) { return GetString(key); }
