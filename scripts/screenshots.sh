#!/usr/bin/env bash
# Remakes the README's pictures docs/host.png and docs/member.png: a scripted
# room of a host and a member on loopback, run offscreen, both windows saved
# and shrunk to a 256-colour palette.
#   BUILD_DIR  build folder (default: build/ in the project)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$root/scripts/deps.sh" screenshots
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DTOLVANE_TOOLS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target tolvane_screenshots

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$root/docs"
QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$scratch/config" \
  "$build/tools/tolvane_screenshots" "$scratch"

for name in host member; do
  pngquant --force --speed 1 --strip --output "$root/docs/$name.png" 256 "$scratch/$name.png"
  optipng -quiet -o5 "$root/docs/$name.png"
  ls -l "$root/docs/$name.png"
done
