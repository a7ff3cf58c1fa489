#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need.
# Idempotent: apt-get runs only when a package is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang lld libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  juce-modules-source
  zlib1g-dev libpng-dev libjpeg-dev libgif-dev libflac-dev libvorbis-dev libogg-dev
  libpcre3-dev libexpat1-dev libutf8proc-dev libssl-dev
  libsqlite3-dev libyaml-dev libcurl4-openssl-dev
  libasound2-dev
  libsndfile1-dev
  libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev
  libxrandr-dev libxcursor-dev libxcomposite-dev
  libosmesa6-dev libglu1-mesa-dev
  libwebkit2gtk-4.0-dev
  rapidjson-dev libabsl-dev
  fonts-liberation fontconfig
  xvfb xauth xdotool x11-apps
  locales
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -ne 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A locale with a decimal comma, for the tests that check number texts stay
# in the C form whatever the process locale is.
if command -v localedef >/dev/null && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "setup: could not generate de_DE.UTF-8 (locale tests will skip)"
fi
