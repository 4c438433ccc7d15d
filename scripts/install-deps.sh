#!/usr/bin/env bash
# Installs every Debian package the build, the tests, the benchmarks, the fuzz
# targets and the sample game need. Idempotent; refreshes the package lists only
# when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev libxdamage-dev onscripter openbox
  zlib1g-dev libpng-dev libjpeg-dev
  xvfb xauth
  libgtk-3-dev libayatana-appindicator3-dev libx11-dev libfontconfig-dev libfreetype-dev fonts-ipafont-gothic fonts-ipafont-mincho
  libsdl2-dev libpcre2-dev libvorbis-dev
  libhwy-dev
  libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev
  libpixman-1-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
