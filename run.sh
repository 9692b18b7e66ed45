#!/usr/bin/env bash
# Sets up, builds (Release) and starts the game in its run-time folder.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DRPG_BUILD_TESTS=OFF -DRPG_BUILD_BENCH=OFF >/dev/null
cmake --build build
cd build/game
if [ -z "${DISPLAY:-}" ]; then
  echo "No display found: starting the game under Xvfb (a virtual screen you cannot see)."
  exec xvfb-run -a -s '-screen 0 1024x768x24' ./rpg_game
fi
exec ./rpg_game
