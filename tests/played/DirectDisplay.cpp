/*
 * Drives an X server directly through Xlib and XTest: it fakes key presses, sends a window the
 * close request a window manager sends, and copies the window's pixels into an sf::Image. Each
 * request runs under a Guard, which swaps in a handler that only counts X errors, so a vanished
 * window makes a call fail instead of ending the process. FrameCount reads a file of long long
 * fields (the frame count at index 0, the program's pid at index 1), and WaitUntil polls it until
 * a count is reached or the game looks stalled. HoldCounted presses a key, waits for frames,
 * releases it and waits again. DirectDisplay::Hold runs it with Key and WindowExists, and after
 * one failed hold the later holds stop waiting for frames.
 */
#include "tests/played/DirectDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/support/CaseLimit.h"

namespace test {

namespace {

// Xlib's default answer to an error (a window gone) ends the process: while
// a request of ours runs, errors are only counted.
int g_errors = 0;
// Returning lets the failing request finish; Guard compares the count before and after to see
// whether its requests failed.
int CountError(Display*, XErrorEvent*) {
    ++g_errors;
    return 0;
}

// Both Failed and the destructor call XSync first, so errors from requests already sent arrive
// while CountError is still installed and are counted, not passed to the previous handler.
class Guard {
public:
    explicit Guard(Display* display) : m_display(display), m_before(g_errors) {
        m_previous = XSetErrorHandler(&CountError);
    }
    ~Guard() {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    bool Failed() {
        XSync(m_display, False);
        return g_errors != m_before;
    }

private:
    Display* m_display;
    int m_before;
    XErrorHandler m_previous = nullptr;
};

// Counts the zero bits below the mask's lowest set bit, e.g. 0xFF0000 gives 16; a zero mask gives
// 0.
int Shift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1UL)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

// Reads the index-th long long, e.g. index 1 starts sizeof(long long) bytes in; an unnamed file, a
// failed open or a short read all give -1.
long long FrameCount::Field(int index) const {
    long long value = -1;
    if (m_file.empty()) return value;
    // Opened afresh each time: a program started again makes a new file.
    const int fd = open(m_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return value;
    const off_t at = static_cast<off_t>(index) * static_cast<off_t>(sizeof value);
    const bool read = pread(fd, &value, sizeof value, at) == static_cast<ssize_t>(sizeof value);
    close(fd);
    return read ? value : -1;
}

long long FrameCount::Read() const { return Field(0); }

// A missing or non-positive pid becomes 0, which WaitUntil treats as not yet known.
long long FrameCount::Program() const {
    const long long pid = Field(1);
    return pid > 0 ? pid : 0;
}

namespace {

// One decimal place, e.g. 12.04 becomes "12.0 s".
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

}  // namespace

// Returns an empty string when the count is reached, when no file is named, or when `running`
// reports the program gone. Otherwise it returns a message once the count stops growing too long
// by any of four measures. It polls about every 2 ms.
std::string FrameCount::WaitUntil(long long count, const FrameWait& wait, const std::function<bool()>& running) const {
    using Clock = std::chrono::steady_clock;
    if (m_file.empty()) return {};
    const auto start = Clock::now();
    // The count and the program's processor time when it last grew.
    long long last = Read();
    auto grew = start;
    long long pid = Program();
    // Seconds of the program's processor time (CaseLimit.h), -1 while unknown.
    const auto work = [](long long id) { return id > 0 ? ProcessWorkSeconds(static_cast<int>(id)) : -1.0; };
    // `usedAtGrowth` is the processor time at the last growth, so `used - usedAtGrowth` is the
    // work the program did without drawing a frame.
    double used = work(pid), usedAtGrowth = used;
    Stillness stillness(std::chrono::duration<double>(wait.still).count());
    double still = 0;
    // Polls are counted from 1, so the every-10th and every-50th checks first run on polls 10 and
    // 50, not on the first poll.
    for (long long poll = 1;; ++poll) {
        const long long now = Read();
        // A negative count means the file could not be read, never that the target is reached.
        if (now >= 0 && now >= count) return {};
        const auto at = Clock::now();
        if (now > last) {
            last = now;
            grew = at;
            usedAtGrowth = used;
        }
        // The processor time is read now and then: it changes in ticks.
        if (poll % 10 == 0) {
            // While the pid is unknown, a readable count means the file now holds one; both times
            // restart from that process so earlier, unmeasured work is not charged.
            if (pid == 0 && now >= 0) usedAtGrowth = used = work(pid = Program());
            else used = work(pid);
        }
        if (poll % 50 == 0) still = stillness.Seconds();
        // The file is made as the program loads, so the program's window
        // without it means its frames are not counted.
        const bool missing = now < 0 && poll >= 50;
        const bool stillByProcessor =
            used >= 0 && used - usedAtGrowth >= std::chrono::duration<double>(wait.processor).count();
        const bool stillByWall = at - grew >= wait.wall;
        const bool nothingWorks = still >= std::chrono::duration<double>(wait.still).count();
        const bool over = missing || stillByProcessor || stillByWall || nothingWorks;
        // A program that has exited ends the wait quietly; the caller sees that through its own
        // checks rather than through a stall message.
        if ((over || poll % 50 == 0) && running && !running()) return {};
        if (over) {
            const double waited = std::chrono::duration<double>(at - start).count();
            if (missing)
                return "the frames are not counted: no frame count in " + m_file + " after " + std::to_string(poll) +
                       " looks over " + Seconds(waited) + " while the program is there";
            const std::string processor =
                used >= 0 ? Seconds(used - usedAtGrowth) + " of its processor time"
                          : "an unknown share of its processor time (no process " + std::to_string(pid) + ")";
            return "the game (process " + std::to_string(pid) + ") drew no frame: the count in " + m_file +
                   " stood at " + std::to_string(last) + " (waiting for " + std::to_string(count) + ") for " +
                   processor + " and " +
                   Seconds(std::chrono::duration<double>(at - grew).count()) + " on the clock, " +
                   (nothingWorks ? "with next to no processor used by the test or the programs it started (" +
                                       Seconds(stillness.Used()) + ") for the last " + Seconds(still) + ", "
                                 : std::string()) +
                   std::to_string(poll) + " looks over " + Seconds(waited) + " (limits: " +
                   Seconds(std::chrono::duration<double>(wait.processor).count()) + " of processor time, " +
                   Seconds(std::chrono::duration<double>(wait.wall).count()) + " on the clock, " +
                   Seconds(std::chrono::duration<double>(wait.still).count()) + " with nothing working)";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Each wait needs at least one frame past the count read after the key call, e.g. a count of 40
// with framesDown 0 waits for 41. A count of -1 is taken as 0. The key is let up even when the
// press failed, but only the first failure is reported.
std::string HoldCounted(const FrameCount& frames, const std::function<bool(bool)>& key,
                        const std::function<bool()>& running, int holdMs, int afterMs, int framesDown, int framesUp,
                        const FrameWait& wait) {
    using std::chrono::milliseconds;
    std::string failed;
    // The key is down (or up) on the server once `key` returns, so a frame
    // counted after the count read then began later and read it. A count
    // not there yet reads as none drawn.
    if (!key(true)) failed = "the key could not be pressed";
    const auto down = std::chrono::steady_clock::now();
    if (frames.Counted() && failed.empty()) {
        const std::string waited =
            frames.WaitUntil(std::max(frames.Read(), 0LL) + std::max(framesDown, 1), wait, running);
        if (!waited.empty()) failed = "with the key down, " + waited;
    }
    // The hold is measured from the press, so a frame wait longer than holdMs means no extra
    // sleep.
    std::this_thread::sleep_until(down + milliseconds(holdMs));
    const bool released = key(false);
    if (!released && failed.empty()) failed = "the key could not be let up";
    const auto up = std::chrono::steady_clock::now();
    if (frames.Counted() && failed.empty()) {
        const std::string waited =
            frames.WaitUntil(std::max(frames.Read(), 0LL) + std::max(framesUp, 1), wait, running);
        if (!waited.empty()) failed = "with the key up again, " + waited;
    }
    std::this_thread::sleep_until(up + milliseconds(afterMs));
    return failed;
}

struct DirectDisplay::Connection {
    Display* display = nullptr;
    Window window = 0;
};

// An empty window string, a display that cannot be opened, or one without XTest leaves the object
// unusable. The window id is parsed as decimal, so a non-number gives 0, which Usable rejects.
DirectDisplay::DirectDisplay(const std::string& display, const std::string& window, const std::string& frames)
    : m_connection(std::make_unique<Connection>()), m_frames(frames) {
    if (window.empty()) return;
    Display* connection = XOpenDisplay(display.c_str());
    if (!connection) return;
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(connection, &event, &error, &major, &minor)) {
        XCloseDisplay(connection);
        return;
    }
    m_connection->display = connection;
    m_connection->window = std::strtoul(window.c_str(), nullptr, 10);
}

DirectDisplay::~DirectDisplay() {
    if (m_connection->display) XCloseDisplay(m_connection->display);
}

bool DirectDisplay::Usable() const { return m_connection->display != nullptr && m_connection->window != 0; }

// Key names follow XStringToKeysym, e.g. "Up" or "Return". An unknown name, or one with no keycode
// on this server, returns false before any request is sent.
bool DirectDisplay::Key(const std::string& name, bool down) {
    if (!Usable()) return false;
    Display* display = m_connection->display;
    const KeySym keysym = XStringToKeysym(name.c_str());
    if (keysym == NoSymbol) return false;
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0) return false;
    Guard guard(display);
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    return !guard.Failed();
}

std::string DirectDisplay::Hold(const std::string& name, int holdMs, int afterMs, int framesDown, int framesUp,
                                const FrameWait& wait) {
    // After frames that did not come, the game is not waited for again:
    // that hold has failed, and each later one would wait as long.
    const FrameCount& frames = m_holdFailed ? FrameCount() : m_frames;
    const std::string failed = HoldCounted(
        frames, [&](bool down) { return Key(name, down); }, [this] { return WindowExists(); }, holdMs, afterMs,
        framesDown, framesUp, wait);
    if (failed.empty()) return failed;
    m_holdFailed = true;
    return "holding " + name + ": " + failed;
}

// Used as Hold's `running` check, so frame waits end once the window is destroyed.
bool DirectDisplay::WindowExists() {
    if (!Usable()) return false;
    Guard guard(m_connection->display);
    XWindowAttributes attributes;
    return XGetWindowAttributes(m_connection->display, m_connection->window, &attributes) && !guard.Failed();
}

// Sends the same WM_DELETE_WINDOW message a close button sends. XFlush pushes it out before
// returning, and the Guard's XSync catches an error if the window is already gone.
bool DirectDisplay::Close() {
    if (!Usable()) return false;
    Display* display = m_connection->display;
    Guard guard(display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_connection->window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, m_connection->window, False, NoEventMask, &event);
    XFlush(display);
    return !guard.Failed();
}

// Returns an empty image when the display is unusable, when the geometry or pixels cannot be read,
// when a side is 0 or above 8192, or when pixels are not 32 bits each.
sf::Image DirectDisplay::Screenshot() {
    sf::Image picture;
    if (!Usable()) return picture;
    Display* display = m_connection->display;
    Guard guard(display);
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, m_connection->window, &root, &x, &y, &width, &height, &border, &depth) ||
        guard.Failed() || width == 0 || height == 0 || width > 8192 || height > 8192)
        return picture;
    XImage* image = XGetImage(display, m_connection->window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image || guard.Failed()) {
        if (image) XDestroyImage(image);
        return picture;
    }
    // 24-bit TrueColor as Xvfb serves it: 32 bits a pixel, the masks tell
    // the channels.
    if (image->bits_per_pixel == 32 && image->width == static_cast<int>(width) &&
        image->height == static_cast<int>(height)) {
        // Shifting by the mask's offset and truncating to 8 bits keeps that channel, e.g. red_mask
        // 0xFF0000 and value 0x00AABBCC give 0xAA.
        const int red = Shift(image->red_mask), green = Shift(image->green_mask), blue = Shift(image->blue_mask);
        std::vector<sf::Uint8> pixels(static_cast<std::size_t>(width) * height * 4);
        for (unsigned int row = 0; row < height; ++row) {
            // Rows step by bytes_per_line, which can be longer than width × 4 when rows are
            // padded.
            const auto* line = reinterpret_cast<const std::uint32_t*>(image->data + row * image->bytes_per_line);
            for (unsigned int column = 0; column < width; ++column) {
                const std::uint32_t value = line[column];
                sf::Uint8* out = &pixels[(static_cast<std::size_t>(row) * width + column) * 4];
                out[0] = static_cast<sf::Uint8>(value >> red);
                out[1] = static_cast<sf::Uint8>(value >> green);
                out[2] = static_cast<sf::Uint8>(value >> blue);
                // X pixels carry no alpha here, so every pixel is made opaque.
                out[3] = 255;
            }
        }
        picture.create(width, height, pixels.data());
    }
    // Reached on every path after XGetImage succeeds, including the unconverted formats that
    // return an empty picture.
    XDestroyImage(image);
    return picture;
}

}  // namespace test
