#include "core/Localization.h"

#include <locale>
#include <sstream>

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

std::string Localization::GetLocalizationWithFloats(std::string key, std::vector<float>* values) {
    std::string text = GetLocalization(key);
    return format(text, values);
}

std::string Localization::GetLocalizationWithStrings(std::string key, std::vector<std::string>* values) {
    std::string text = GetLocalization(key);
    return formatWithStrings(text, values);
}

std::string FormatNumber(float value) {
    // A stream with the classic locale, not printf: "%.3g" would follow the
    // process's LC_NUMERIC and write "0,25" under some locales.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.precision(3);
    out << value;
    return out.str();
}

namespace {

// The placeholder's index, or -1 when the byte is no digit. Bytes above 127
// must not reach isdigit, so the test is done by hand.
int DigitAt(const std::string& text, std::size_t pos) {
    if (pos >= text.size()) return -1;
    const char c = text[pos];
    return (c >= '0' && c <= '9') ? c - '0' : -1;
}

}  // namespace

namespace {

// Walks the text's placeholders: text outside them is copied; at each '%' the
// filler appends what it stands for and answers how many bytes it used (a
// '%' with no usable digit drops itself and the byte after it, if any).
template <typename Filler>
std::string FillPlaceholders(std::string& text, std::size_t count, Filler fill) {
    std::string out;
    std::size_t pos = 0;
    while (true) {
        const std::size_t percent = text.find('%', pos);
        if (percent == std::string::npos) {
            out.append(text, pos, std::string::npos);
            break;
        }
        out.append(text, pos, percent - pos);
        const int n = DigitAt(text, percent + 1);
        if (n >= 0 && static_cast<std::size_t>(n) < count)
            pos = percent + fill(out, static_cast<std::size_t>(n), percent);
        else
            pos = percent + 1 < text.size() ? percent + 2 : percent + 1;
    }
    text.clear();
    return out;
}

}  // namespace

std::string format(std::string& text, std::vector<float>* values) {
    const std::size_t count = values ? values->size() : 0;
    return FillPlaceholders(text, count, [&](std::string& out, std::size_t n, std::size_t percent) -> std::size_t {
        const float value = (*values)[n];
        const char after = percent + 2 < text.size() ? text[percent + 2] : '\0';
        if (after == '%') {
            out += FormatNumber(value * 100.f) + "%";
            return 3;
        }
        if (after == '/') {
            out += FormatNumber((1.f / value) * 100.f) + "%";
            return 3;
        }
        out += FormatNumber(value);
        return 2;
    });
}

std::string formatWithStrings(std::string& text, std::vector<std::string>* values) {
    const std::size_t count = values ? values->size() : 0;
    return FillPlaceholders(text, count, [&](std::string& out, std::size_t n, std::size_t) -> std::size_t {
        out += (*values)[n];
        return 2;
    });
}
