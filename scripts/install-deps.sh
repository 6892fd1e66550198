#!/bin/sh
# Installs what the builds (Linux x86-64 and i386, 32-bit Windows) and the tests need on Debian 12.
set -e
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO dpkg --add-architecture i386
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
  g++ cmake ninja-build pkg-config make python3 \
  libx11-dev libxext-dev libxpm-dev libgtest-dev googletest \
  g++-multilib libx11-dev:i386 libxext-dev:i386 libxpm-dev:i386 \
  g++-mingw-w64-i686 wine wine32 \
  xvfb xauth x11-utils x11-apps xdotool imagemagick \
  clang libclang-rt-14-dev xfonts-terminus pcf2bdf >/dev/null
