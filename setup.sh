#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, only when missing.
set -euo pipefail
packages=(libsfml-dev libfreetype-dev libcereal-dev xvfb xauth xdotool imagemagick fonts-liberation cmake ninja-build g++ libgtest-dev libbenchmark-dev libx11-dev libxtst-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
