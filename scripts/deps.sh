#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Tolvane need,
# but only those that are missing, so a ready machine is left untouched.
set -euo pipefail

packages=(
  build-essential cmake
  qt6-base-dev          # Widgets, Network, Test, the offscreen and xcb platform plugins
  xvfb xauth            # a virtual display for screenshots and headless runs
  x11-utils             # xwininfo, to see the packaged program's window
  fonts-wine            # Tahoma
  fonts-urw-base35      # P052, which stands in for Palatino
  fontconfig
  clang libclang-rt-dev # clang++ and its sanitizer and libFuzzer runtimes, for fuzz/run.sh
  dpkg-dev              # dpkg-shlibdeps, for the Debian package's dependencies
  libcap2-bin           # setcap and getcap, for the package and its test
  desktop-file-utils appstream   # check the desktop entry and the metainfo file
  pngquant optipng      # shrink the README's screenshots
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
(( ${#missing[@]} == 0 )) && exit 0

if (( $(id -u) == 0 )); then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "These packages are missing: ${missing[*]}. Install them as root (apt-get install ${missing[*]}), or install sudo and run this again." >&2
  exit 1
fi

echo "Installing ${missing[*]}"
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
