#pragma once
// A connection of its own to the played program's X server: keys pressed and
// released through the XTEST extension, and the game's window read back in
// one request, both in well under a millisecond where a spawned xdotool or
// ImageMagick takes a tenth of a second and a key's release lands late by as
// much. Usable() is false when the server cannot be reached or has no XTEST;
// the caller then falls back to the spawned tools. It owns its connection
// only. Xlib stays in the source file: its macros (None, Status, True...)
// would clash with the game's names.
//
// A key held for a time may fall between two frames of a loaded machine
// (they came up to 1.2 s apart), and the game reads the keys once a frame:
// so where the game counts its frames (support/DisplayRate.c), a key is
// held until frames begun after it went down have been drawn, and left up
// until frames have seen it up, whatever the time this takes.
#include <SFML/Graphics/Image.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace test {

// The count of frames the played program has drawn, read from the file its
// preloaded refresh writes; -1 while there is none (before its first frame).
class FrameCount {
public:
    FrameCount() = default;
    explicit FrameCount(std::string file) : m_file(std::move(file)) {}
    long long Read() const;
    // Waits until the count is at least `count`, up to `limit`; false when
    // it did not get there (or there is no count), at once when `running`
    // says the program is gone (its file stays, with its last count).
    bool WaitUntil(long long count, std::chrono::milliseconds limit,
                   const std::function<bool()>& running = nullptr) const;

private:
    std::string m_file;
};

// How long one frame may take at most before a key is let go all the same:
// a frame that makes a dungeon level under the sanitizers on a loaded
// machine takes seconds.
constexpr std::chrono::milliseconds kLongestFrame(30000);

// Holds a key through `key` (true: down, false: up) for `holdMs` and until
// `framesDown` frames counted after it went down are drawn, then lets it up
// for `afterMs` and until `framesUp` frames are drawn; without a count, by
// time alone. Stops waiting for frames once `running` says the program is
// gone. False when the game drew no such frames or a key could not be sent;
// the key is let up all the same.
bool HoldCounted(const FrameCount& frames, const std::function<bool(bool)>& key,
                 const std::function<bool()>& running, int holdMs, int afterMs, int framesDown = 2,
                 int framesUp = 2);

class DirectDisplay {
public:
    // `display` as ":N", `window` the game's window id in decimal,
    // `frames` the file the game counts its frames in (none: holds by time
    // alone).
    DirectDisplay(const std::string& display, const std::string& window, const std::string& frames = "");
    ~DirectDisplay();
    DirectDisplay(const DirectDisplay&) = delete;
    DirectDisplay& operator=(const DirectDisplay&) = delete;

    bool Usable() const;
    // Presses or releases a key by its X name (Up, Return, ...); false when
    // the name is unknown.
    bool Key(const std::string& name, bool down);
    // Holds a key for `holdMs` and until `framesDown` frames counted after
    // it went down are drawn, then lets it up for `afterMs` and until
    // `framesUp` frames are drawn. Two frames after it went down, a frame
    // begun later has read it (one: most likely, for a walking step that
    // wants no longer); two frames after it went up, the game has read it
    // up, so a next press of the key counts as a new one, and the picture
    // shows what the press did (one frame is enough for that alone). As
    // HoldCounted, over this connection.
    bool Hold(const std::string& name, int holdMs, int afterMs, int framesDown = 2, int framesUp = 2);
    // Whether the game's window is still there.
    bool WindowExists();
    // The frames the game has drawn, -1 when not known.
    long long Frames() const { return m_frames.Read(); }
    // Asks the window to close, as its title bar's close button does (the
    // window manager's delete message); false when it cannot be sent.
    bool Close();
    // The window as it shows now; an empty image when it cannot be read
    // (gone, say).
    sf::Image Screenshot();

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
    FrameCount m_frames;
};

}  // namespace test
