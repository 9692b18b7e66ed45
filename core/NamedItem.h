#pragma once
// Anything with a name and a description for the player. Used as a virtual
// base, so a class that is both a skill and a passive effect holds one.
#include <string>

class NamedItem {
public:
    NamedItem() = default;
    virtual ~NamedItem() = default;
    // A localization key or a finished text: each implementing class says which.
    virtual std::string GetName() = 0;
    // The text shown to the player.
    virtual std::string GetLocalizedDescription() = 0;
};
