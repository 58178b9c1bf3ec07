#!/usr/bin/env bash
# Installs the Debian packages the game, its media generator and its tests need.
# Runs apt-get only for what is missing; uses sudo when not run as root.
set -euo pipefail

packages=(
  cmake g++ make pkg-config clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libepoxy-dev libglm-dev libassimp-dev zlib1g-dev libfontconfig-dev fontconfig fonts-liberation2
  libcairo2-dev libcups2-dev
  cups cups-daemon cups-client cups-filters printer-driver-cups-pdf ghostscript poppler-utils
  desktop-file-utils xdg-user-dirs
  xvfb xauth libgl1-mesa-dri xdotool x11-utils xclip imagemagick python3
  clang libclang-rt-14-dev
  stockfish
  espeak-ng
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
