/*
 * Raises cereal's exception with a "Damaged save file:" prefix.
 */
#include "core/LoadCheck.h"

#include <cereal/details/helpers.hpp>

void LoadCheck::Fail(const std::string& what) { throw cereal::Exception("Damaged save file: " + what); }
