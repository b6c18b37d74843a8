#!/usr/bin/env bash
# Installs the Debian 12 packages the demo, its tests and its benchmarks need,
# skipping what is already there. Uses sudo when not run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libjpeg62-turbo-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libxcb1-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth openbox x11-utils xdotool imagemagick
  qt6-base-private-dev libwayland-dev qt6-wayland weston
  desktop-file-utils appstream dpkg-dev file
  clang libclang-rt-14-dev
)
if [[ "${1:-}" == "--assets" ]]; then
  # Only needed to regenerate the pictures, never to build.
  packages+=(librsvg2-bin python3-pil python3-numpy libjpeg-turbo-progs fonts-urw-base35)
fi
if [[ "${1:-}" == "--bench" ]]; then
  # The benchmarks' plots and picture comparison, the renderer named in their
  # results, and callgrind for instruction counts.
  packages+=(python3-pil python3-numpy mesa-utils valgrind)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
