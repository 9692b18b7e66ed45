#include "tests/played/DirectDisplay.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

namespace test {

namespace {

// Xlib's default answer to an error (a window gone) ends the process: while
// a request of ours runs, errors are only counted.
int g_errors = 0;
int CountError(Display*, XErrorEvent*) {
    ++g_errors;
    return 0;
}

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

int Shift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1UL)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

long long FrameCount::Read() const {
    if (m_file.empty()) return -1;
    // Opened afresh each time: a program started again makes a new file.
    const int fd = open(m_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    long long count = -1;
    const bool read = pread(fd, &count, sizeof count, 0) == static_cast<ssize_t>(sizeof count);
    close(fd);
    return read ? count : -1;
}

bool FrameCount::WaitUntil(long long count, std::chrono::milliseconds limit,
                           const std::function<bool()>& running) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (int poll = 1;; ++poll) {
        const long long now = Read();
        if (now < 0) return false;
        if (now >= count) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        if (running && poll % 50 == 0 && !running()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool HoldCounted(const FrameCount& frames, const std::function<bool(bool)>& key,
                 const std::function<bool()>& running, int holdMs, int afterMs, int framesDown, int framesUp) {
    using std::chrono::milliseconds;
    // The key is down (or up) on the server once `key` returns, so a frame
    // counted after the count read then began later and read it.
    bool seen = key(true);
    const auto down = std::chrono::steady_clock::now();
    const long long atDown = frames.Read();
    if (atDown >= 0) seen = frames.WaitUntil(atDown + std::max(framesDown, 1), kLongestFrame, running) && seen;
    std::this_thread::sleep_until(down + milliseconds(holdMs));
    seen = key(false) && seen;
    const auto up = std::chrono::steady_clock::now();
    const long long atUp = frames.Read();
    if (atUp >= 0) seen = frames.WaitUntil(atUp + std::max(framesUp, 1), kLongestFrame, running) && seen;
    std::this_thread::sleep_until(up + milliseconds(afterMs));
    return seen;
}

struct DirectDisplay::Connection {
    Display* display = nullptr;
    Window window = 0;
};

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

bool DirectDisplay::Hold(const std::string& name, int holdMs, int afterMs, int framesDown, int framesUp) {
    return HoldCounted(
        m_frames, [&](bool down) { return Key(name, down); }, [this] { return WindowExists(); }, holdMs, afterMs,
        framesDown, framesUp);
}

bool DirectDisplay::WindowExists() {
    if (!Usable()) return false;
    Guard guard(m_connection->display);
    XWindowAttributes attributes;
    return XGetWindowAttributes(m_connection->display, m_connection->window, &attributes) && !guard.Failed();
}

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
        const int red = Shift(image->red_mask), green = Shift(image->green_mask), blue = Shift(image->blue_mask);
        std::vector<sf::Uint8> pixels(static_cast<std::size_t>(width) * height * 4);
        for (unsigned int row = 0; row < height; ++row) {
            const auto* line = reinterpret_cast<const std::uint32_t*>(image->data + row * image->bytes_per_line);
            for (unsigned int column = 0; column < width; ++column) {
                const std::uint32_t value = line[column];
                sf::Uint8* out = &pixels[(static_cast<std::size_t>(row) * width + column) * 4];
                out[0] = static_cast<sf::Uint8>(value >> red);
                out[1] = static_cast<sf::Uint8>(value >> green);
                out[2] = static_cast<sf::Uint8>(value >> blue);
                out[3] = 255;
            }
        }
        picture.create(width, height, pixels.data());
    }
    XDestroyImage(image);
    return picture;
}

}  // namespace test
