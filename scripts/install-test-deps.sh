#!/bin/sh
# Installs on Debian 12 everything scripts/test.sh needs: the program's packages, GoogleTest,
# the Linux i386 and 32-bit Windows compilers, Wine, Xvfb and the X tools the window tests drive,
# clang for the sanitizer and fuzz builds, and the font tools of scripts/make_fonts.py.
# Uses sudo when not run as root.
set -e
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO dpkg --add-architecture i386
exec sh "$(dirname "$0")/install-deps.sh" \
  make python3 libgtest-dev googletest \
  g++-multilib libx11-dev:i386 libxext-dev:i386 libxpm-dev:i386 \
  g++-mingw-w64-i686 wine wine32 \
  xvfb xauth x11-utils x11-apps xdotool imagemagick \
  libxtst-dev \
  clang libclang-rt-14-dev xfonts-terminus pcf2bdf
