#!/bin/sh
# Installs what the build and the tests need on Debian 12.
set -e
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
  g++ cmake ninja-build pkg-config make \
  libx11-dev libxext-dev libxpm-dev libgtest-dev \
  xvfb xauth x11-utils x11-apps xdotool imagemagick \
  clang libclang-rt-14-dev python3 >/dev/null
