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
// until frames have seen it up, whatever the time this takes; frames that
// do not come while the game is there fail the hold.
#include <SFML/Graphics/Image.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "tests/support/CaseLimit.h"

namespace test {

// How long one frame may take at most before a hold gives up on it: a
// frame that makes a dungeon level under the sanitizers takes seconds of the
// game's processor time, and a loaded machine stretches those seconds but
// does not add to them. A game that no longer uses the processor at all
// (stopped, or waiting on a lock) is told by `still`: nothing under the
// test worked for that long (test::Stillness, the hold's own looks left
// out). The wall clock stands far behind.
struct FrameWait {
    std::chrono::milliseconds processor{30000};
    std::chrono::milliseconds wall{300000};
    std::chrono::milliseconds still{static_cast<long>(kStillSeconds * 1000)};
};

// The count of frames the played program has drawn, read from the file its
// preloaded refresh writes (support/DisplayRate.c), with the program's id.
class FrameCount {
public:
    FrameCount() = default;
    explicit FrameCount(std::string file) : m_file(std::move(file)) {}
    // No file named: the frames are not counted, and holds go by time.
    bool Counted() const { return !m_file.empty(); }
    // -1 when the file is not there (or not whole).
    long long Read() const;
    // The id of the program that counts in the file, 0 when not known.
    long long Program() const;
    // Waits until the count is at least `count`. Empty once it is, or once
    // `running` says the program (or its window) is gone: its file stays,
    // with its last count. Otherwise what was seen: no file while the
    // program is there, or a count that stood still for `wait` (its
    // processor time, the clock, or nothing working at all).
    std::string WaitUntil(long long count, const FrameWait& wait = FrameWait(),
                          const std::function<bool()>& running = nullptr) const;

private:
    // The file's eight-byte field `index` (0: the count, 1: the id), -1
    // when it is not there.
    long long Field(int index) const;

    std::string m_file;
};

// Holds a key through `key` (true: down, false: up) for `holdMs` and until
// `framesDown` frames counted after it went down are drawn, then lets it up
// for `afterMs` and until `framesUp` frames are drawn; where the frames are
// not counted, by time alone. Stops waiting for frames once `running` says
// the program is gone (the press that quits). Empty when held as asked;
// otherwise what went wrong: a key that could not be sent, or the frames
// that did not come (FrameCount::WaitUntil). The key is let up all the same.
std::string HoldCounted(const FrameCount& frames, const std::function<bool(bool)>& key,
                        const std::function<bool()>& running, int holdMs, int afterMs, int framesDown = 2,
                        int framesUp = 2, const FrameWait& wait = FrameWait());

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
    // HoldCounted, over this connection: empty when held as asked, else
    // what went wrong. Once a hold has failed, later ones go by time alone.
    std::string Hold(const std::string& name, int holdMs, int afterMs, int framesDown = 2, int framesUp = 2,
                     const FrameWait& wait = FrameWait());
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
    bool m_holdFailed = false;
};

// The id of the window of that exact title on `display` (":N"); empty while
// no such window is there.
inline std::string FindWindowTitled(const std::string& display, const std::string& title) {
    const std::string command =
        "DISPLAY=" + display + " xdotool search --name '^" + title + "$' 2>/dev/null | head -n 1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "";
    char line[64] = {};
    const bool read = fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    if (!read || line[0] < '0' || line[0] > '9') return "";
    return std::to_string(std::strtoul(line, nullptr, 10));
}

// Asks the window of that exact title on `display` to close, as its close
// button does (DirectDisplay::Close): the program then leaves by its own way
// out, where its leak check runs. False when no window of that title is
// there or the message cannot be sent.
inline bool CloseWindowTitled(const std::string& display, const std::string& title) {
    const std::string id = FindWindowTitled(display, title);
    if (id.empty()) return false;
    DirectDisplay window(display, id);
    return window.Close();
}

}  // namespace test
