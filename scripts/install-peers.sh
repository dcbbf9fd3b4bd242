#!/usr/bin/env bash
# Installs the Debian packages the benchmarks compare against, skipping those
# present. The benchmarks run without them and print a ratio only when the
# peer is there; neither the tests nor CI call this script.
set -euo pipefail
packages=(tcl praat python3-numpy python3-scipy python3-sklearn sox libfftw3-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
