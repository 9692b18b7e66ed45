#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs every test under one virtual X server with silent audio.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRPG_SANITIZE=ON -DRPG_BUILD_BENCH=ON >/dev/null
cmake --build build-test
cd build-test
export ALSOFT_DRIVERS=null
# One test more than the cores: the play-throughs mostly wait on the real
# program, whose frames follow a 60 Hz refresh, and would leave a core idle.
xvfb-run -a -s '-screen 0 1024x768x24 -noreset' ctest --output-on-failure -j "$(( $(nproc) + 1 ))"
