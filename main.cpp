// Entry point: seeds the generators, opens the 640 by 480 window and runs the
// main loop over the game controller's scene stack. A fatal error, during
// start-up or in the loop, goes to "crash.log" and standard output and ends
// the program with status 1.
#include <SFML/Graphics.hpp>
#include <csignal>
#include <ctime>
#include <exception>
#include <fstream>
#include <iostream>

#include "core/CRandom.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "core/MusicController.h"
#include "core/SoundController.h"
#include "map/TileLayerCache.h"
#include "scenes/MapDrawingPreparation.h"
#include "scenes/SceneManagerMainMenu.h"

namespace {

constexpr std::size_t kMaxTitleLength = 200;

void ReportFatal(const char* message) {
    std::ofstream log("crash.log", std::ios::trunc);
    log << message << '\n';
    std::cout << message << std::endl;
}

// The audio device closes with the last sound object; one still open when
// the audio library unloads makes its shutdown complain, and at times abort.
void ReleaseAudio() {
    MusicController::Release();
    SoundController::Release();
}

}  // namespace

int main() {
    std::unique_ptr<sf::RenderWindow> window;
    // Past a file-size limit a write then fails (and the save says so)
    // instead of the kernel ending the game.
    std::signal(SIGXFSZ, SIG_IGN);
    try {
        CRandom::Srand(static_cast<std::uint32_t>(std::time(nullptr)));
        GameController* controller = GameController::getInstance();
        const unsigned width = static_cast<unsigned>(controller->GetWindowWidth());
        const unsigned height = static_cast<unsigned>(controller->GetWindowHeight());
        // The window system ends the program, with no crash log, on a title
        // of many megabytes; a title bar shows far fewer characters anyway.
        const std::string title =
            Localization::GetInstance()->GetLocalization("main.window.title").substr(0, kMaxTitleLength);
        window = std::make_unique<sf::RenderWindow>(sf::VideoMode(width, height, 32), title,
                                                    sf::Style::Titlebar | sf::Style::Resize | sf::Style::Close);
        window->setView(sf::View(sf::FloatRect(0.f, 0.f, static_cast<float>(width), static_cast<float>(height))));
        window->setVerticalSyncEnabled(true);
        controller->SetRenderTarget(window.get());
        MapDrawingPreparation::PrepareResources(*window);
        controller->LoadSceneManager(new SceneManagerMainMenu());

        while (window->isOpen()) {
            sf::Event event;
            while (window->pollEvent(event)) {
                if (event.type == sf::Event::Closed)
                    window->close();
                else
                    controller->HandleWindowEvent(event);
            }
            controller->Tick();
            window->display();
        }
    } catch (const std::exception& error) {
        ReportFatal(error.what());
        TileLayerCache::ReleasePictures();
        ReleaseAudio();
        return 1;
    }
    // The map pictures' textures go before the window's GL context.
    TileLayerCache::ReleasePictures();
    ReleaseAudio();
    return 0;
}
