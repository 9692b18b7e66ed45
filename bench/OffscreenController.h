#pragma once
// The game controller set to draw into an off-screen 640 by 480 target at a
// fixed frame time of 1/60 s, reading its keys from the benchmark's own key
// source. Without a display the benchmark is skipped instead, and the target
// is not made at all.
#include <benchmark/benchmark.h>

#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdlib>
#include <memory>

#include "game/GameController.h"
#include "game/KeySource.h"

inline GameController* DriveOffscreen(benchmark::State& state, std::unique_ptr<sf::RenderTexture>& target,
                                      IKeySource& keys) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display (run under xvfb-run -a)");
        return nullptr;
    }
    target = std::make_unique<sf::RenderTexture>();
    if (!target->create(640, 480)) {
        state.SkipWithError("no off-screen target");
        return nullptr;
    }
    GameController* controller = GameController::getInstance();
    controller->SetRenderTarget(target.get());
    controller->SetKeySource(&keys);
    controller->SetFixedTickTime(1.f / 60.f);
    return controller;
}
