#pragma once
// The player's party: money, all heroes, the dead heroes, the active group and
// the item stacks. (Minimal until the party work lands.)
class Party {
public:
    Party() = default;
};
