#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, skipping those present.
set -euo pipefail
exec "$(dirname "$0")/install-packages.sh" \
  build-essential cmake ninja-build ccache mold pkg-config \
  qt6-base-dev libqscintilla2-qt6-dev libasound2-dev \
  liblapack-dev libblas-dev libpng-dev zlib1g-dev \
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-liberation2 \
  dbus-daemon libglib2.0-bin clang libclang-rt-dev poppler-utils xvfb x11-utils
