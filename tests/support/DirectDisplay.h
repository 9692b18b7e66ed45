#pragma once
// A connection of its own to the played program's X server: keys pressed and
// released through the XTEST extension, and the game's window read back in
// one request, both in well under a millisecond where a spawned xdotool or
// ImageMagick takes a tenth of a second and a key's release lands late by as
// much. libX11 and libXtst are loaded at run time (xdotool brings both), so
// the build needs nothing more; Usable() is false where they are missing and
// the caller falls back to the spawned tools. It owns its connection only.
#include <dlfcn.h>

#include <SFML/Graphics/Image.hpp>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace test {

class DirectDisplay {
public:
    // `display` as ":N", `window` the game's window id in decimal.
    DirectDisplay(const std::string& display, const std::string& window) {
        m_x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        m_xtst = dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!m_x11 || !m_xtst || window.empty()) return;
        bool found = true;
        auto load = [&](void* library, const char* name) {
            void* symbol = dlsym(library, name);
            if (!symbol) found = false;
            return symbol;
        };
        m_open = reinterpret_cast<OpenFn>(load(m_x11, "XOpenDisplay"));
        m_close = reinterpret_cast<CloseFn>(load(m_x11, "XCloseDisplay"));
        m_getImage = reinterpret_cast<GetImageFn>(load(m_x11, "XGetImage"));
        m_getGeometry = reinterpret_cast<GetGeometryFn>(load(m_x11, "XGetGeometry"));
        m_keysym = reinterpret_cast<KeysymFn>(load(m_x11, "XStringToKeysym"));
        m_keycode = reinterpret_cast<KeycodeFn>(load(m_x11, "XKeysymToKeycode"));
        m_sync = reinterpret_cast<SyncFn>(load(m_x11, "XSync"));
        m_setHandler = reinterpret_cast<SetHandlerFn>(load(m_x11, "XSetErrorHandler"));
        m_fakeKey = reinterpret_cast<FakeKeyFn>(load(m_xtst, "XTestFakeKeyEvent"));
        if (!found) return;
        m_display = m_open(display.c_str());
        m_window = std::strtoul(window.c_str(), nullptr, 10);
    }
    ~DirectDisplay() {
        if (m_display) m_close(m_display);
        if (m_xtst) dlclose(m_xtst);
        if (m_x11) dlclose(m_x11);
    }
    DirectDisplay(const DirectDisplay&) = delete;
    DirectDisplay& operator=(const DirectDisplay&) = delete;

    bool Usable() const { return m_display != nullptr && m_window != 0; }

    // Presses or releases a key by its X name (Up, Return, ...); false when
    // the name is unknown.
    bool Key(const std::string& name, bool down) {
        if (!Usable()) return false;
        const unsigned long keysym = m_keysym(name.c_str());
        if (keysym == 0) return false;
        const unsigned char code = m_keycode(m_display, keysym);
        if (code == 0) return false;
        Guard guard(*this);
        m_fakeKey(m_display, code, down ? 1 : 0, 0);
        m_sync(m_display, 0);
        return !guard.Failed();
    }

    // Holds a key for `holdMs`, then waits `afterMs`.
    void Hold(const std::string& name, int holdMs, int afterMs) {
        Key(name, true);
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        Key(name, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
    }

    // The window as it shows now; an empty image when it cannot be read
    // (gone, say).
    sf::Image Screenshot() {
        sf::Image picture;
        if (!Usable()) return picture;
        Guard guard(*this);
        unsigned long root = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        if (!m_getGeometry(m_display, m_window, &root, &x, &y, &width, &height, &border, &depth) || guard.Failed() ||
            width == 0 || height == 0 || width > 8192 || height > 8192)
            return picture;
        constexpr int kZPixmap = 2;
        Image* image = m_getImage(m_display, m_window, 0, 0, width, height, ~0UL, kZPixmap);
        if (!image || guard.Failed()) return picture;
        // 24-bit TrueColor as Xvfb serves it: 32 bits a pixel, masks tell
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
        image->destroy(image);
        return picture;
    }

private:
    // Xlib's image record, as laid out since X11R6.
    struct Image {
        int width, height, xoffset, format;
        char* data;
        int byte_order, bitmap_unit, bitmap_bit_order, bitmap_pad, depth, bytes_per_line, bits_per_pixel;
        unsigned long red_mask, green_mask, blue_mask;
        char* obdata;
        Image* (*create)(void*, void*, unsigned int, int, int, char*, unsigned int, unsigned int, int, int);
        int (*destroy)(Image*);
    };
    using OpenFn = void* (*)(const char*);
    using CloseFn = int (*)(void*);
    using GetImageFn = Image* (*)(void*, unsigned long, int, int, unsigned int, unsigned int, unsigned long, int);
    using GetGeometryFn = int (*)(void*, unsigned long, unsigned long*, int*, int*, unsigned int*, unsigned int*,
                                  unsigned int*, unsigned int*);
    using KeysymFn = unsigned long (*)(const char*);
    using KeycodeFn = unsigned char (*)(void*, unsigned long);
    using SyncFn = int (*)(void*, int);
    using HandlerFn = int (*)(void*, void*);
    using SetHandlerFn = HandlerFn (*)(HandlerFn);
    using FakeKeyFn = int (*)(void*, unsigned int, int, unsigned long);

    // Xlib's default answer to an error (a window gone) ends the process:
    // while a request of ours runs, errors are only counted.
    static int& Errors() {
        static int errors = 0;
        return errors;
    }
    static int CountError(void*, void*) {
        ++Errors();
        return 0;
    }
    class Guard {
    public:
        explicit Guard(DirectDisplay& owner) : m_owner(owner), m_before(Errors()) {
            m_previous = owner.m_setHandler(&DirectDisplay::CountError);
        }
        ~Guard() {
            m_owner.m_sync(m_owner.m_display, 0);
            m_owner.m_setHandler(m_previous);
        }
        bool Failed() {
            m_owner.m_sync(m_owner.m_display, 0);
            return Errors() != m_before;
        }

    private:
        DirectDisplay& m_owner;
        int m_before;
        HandlerFn m_previous = nullptr;
    };

    static int Shift(unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1UL)) {
            mask >>= 1;
            ++shift;
        }
        return shift;
    }

    void* m_x11 = nullptr;
    void* m_xtst = nullptr;
    void* m_display = nullptr;
    unsigned long m_window = 0;
    OpenFn m_open = nullptr;
    CloseFn m_close = nullptr;
    GetImageFn m_getImage = nullptr;
    GetGeometryFn m_getGeometry = nullptr;
    KeysymFn m_keysym = nullptr;
    KeycodeFn m_keycode = nullptr;
    SyncFn m_sync = nullptr;
    SetHandlerFn m_setHandler = nullptr;
    FakeKeyFn m_fakeKey = nullptr;
};

}  // namespace test
