#!/usr/bin/env bash
# Installs every build, test and run dependency from Debian's packages.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  zlib1g-dev libminizip-dev libsqlite3-dev libdeflate-dev libisal-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfltk1.3-dev libxcursor-dev libxinerama-dev libxft-dev libxfixes-dev libxrender-dev
  libfontconfig-dev libfreetype-dev libexpat1-dev libpng-dev libbrotli-dev
  libncurses-dev
  fonts-liberation
  clang libclang-rt-14-dev
  zip unzip libarchive-tools python3
  time
  xvfb xauth xdotool imagemagick
  # The terminal test: tmux drives the setup program in a terminal; a
  # Latin-1 locale is made from the locales' sources.
  tmux locales
  # The Wine cases only: a prefix as the machine. wine64 alone runs 64-bit
  # programs; the 32-bit layer (wine32, the i386 architecture) is not needed.
  wine wine64
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
