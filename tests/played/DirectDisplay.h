#pragma once
// A connection of its own to the played program's X server: keys pressed and
// released through the XTEST extension, and the game's window read back in
// one request, both in well under a millisecond where a spawned xdotool or
// ImageMagick takes a tenth of a second and a key's release lands late by as
// much. Usable() is false when the server cannot be reached or has no XTEST;
// the caller then falls back to the spawned tools. It owns its connection
// only. Xlib stays in the source file: its macros (None, Status, True...)
// would clash with the game's names.
#include <SFML/Graphics/Image.hpp>

#include <memory>
#include <string>

namespace test {

class DirectDisplay {
public:
    // `display` as ":N", `window` the game's window id in decimal.
    DirectDisplay(const std::string& display, const std::string& window);
    ~DirectDisplay();
    DirectDisplay(const DirectDisplay&) = delete;
    DirectDisplay& operator=(const DirectDisplay&) = delete;

    bool Usable() const;
    // Presses or releases a key by its X name (Up, Return, ...); false when
    // the name is unknown.
    bool Key(const std::string& name, bool down);
    // Holds a key for `holdMs`, then waits `afterMs`.
    void Hold(const std::string& name, int holdMs, int afterMs);
    // Asks the window to close, as its title bar's close button does (the
    // window manager's delete message); false when it cannot be sent.
    bool Close();
    // The window as it shows now; an empty image when it cannot be read
    // (gone, say).
    sf::Image Screenshot();

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

}  // namespace test
