// A stand-in for the game in the key hold's own test (key_hold_gl_test): a
// window whose frames go through the same buffer swap that the preloaded
// refresh (DisplayRate.c) counts in the game, drawn or not as asked.
//   stand_in_window draws MS   a frame every MS ms (0: at the refresh's
//                              pace); each change of the Up key that a frame
//                              reads prints "down" or "up"
//   stand_in_window still      no frame; the window stays, the processor idle
//   stand_in_window busy       no frame; the processor busy, as in a frame
//                              that never ends
//   stand_in_window quits      no frame; the window closed once Up is down,
//                              the program still there
// The window's id comes first, on a line of its own. It runs until killed.
#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Window.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "draws" && mode != "still" && mode != "busy" && mode != "quits") {
        std::fprintf(stderr, "usage: %s draws MS | still | busy | quits\n", argv[0]);
        return 2;
    }
    sf::Window window(sf::VideoMode(160, 120), "stand-in");
    std::printf("%lu\n", static_cast<unsigned long>(window.getSystemHandle()));
    std::fflush(stdout);
    if (mode == "draws") {
        const int pause = argc > 2 ? std::atoi(argv[2]) : 0;
        bool down = false;
        for (;;) {
            sf::Event event;
            while (window.pollEvent(event)) {
            }
            const bool now = sf::Keyboard::isKeyPressed(sf::Keyboard::Up);
            if (now != down) {
                down = now;
                std::printf("%s\n", down ? "down" : "up");
                std::fflush(stdout);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
            window.display();
        }
    }
    if (mode == "busy") {
        volatile unsigned long spin = 0;
        for (;;) spin = spin + 1;
    }
    if (mode == "quits") {
        while (!sf::Keyboard::isKeyPressed(sf::Keyboard::Up))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        window.close();
    }
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
