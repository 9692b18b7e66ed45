#include "core/LoadCheck.h"

#include <cereal/details/helpers.hpp>

#include "core/Exceptions.h"

namespace {
LoadCheck::Reading* g_reading = nullptr;
}

LoadCheck::Reading::Reading() {
    if (g_reading) throw GenericException("A save file is already being read");
    g_reading = this;
}

LoadCheck::Reading::~Reading() { g_reading = nullptr; }

LoadCheck::Reading* LoadCheck::Current() { return g_reading; }

void LoadCheck::Fail(const std::string& what) { throw cereal::Exception("Damaged save file: " + what); }
