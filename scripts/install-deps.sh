#!/bin/sh
# Installs on Debian 12 what building and running the Linux x86-64 program needs.
# Packages named as arguments are installed in the same run (scripts/install-test-deps.sh
# passes the rest of what the tests and the other two programs need).
# Uses sudo when not run as root.
set -e
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
  g++ cmake ninja-build pkg-config libx11-dev libxext-dev libxpm-dev "$@" >/dev/null
