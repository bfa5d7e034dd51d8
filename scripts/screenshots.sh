#!/usr/bin/env bash
# Remakes the README's pictures docs/host.png and docs/member.png: a scripted
# room of a host and a member on loopback, run offscreen, both windows saved
# and shrunk to a 256-colour palette. Then the host's window again in each of
# LANGUAGES: docs/host-de.png, docs/host-ja.png, docs/host-ar.png.
#   scripts/screenshots.sh [SCALE]
#   SCALE      render as on a screen scaled by this factor, e.g. 2 for 200 %
#              or 1.5; the pictures are then docs/host@2x.png and so on
#   BUILD_DIR  build folder (default: build/ in the project)
#   LANGUAGES  the languages of the host's extra pictures (default: "de ja ar";
#              empty for none)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

scale=${1:-1}
if ! [[ $scale =~ ^[0-9]+(\.[0-9]+)?$ ]] || [[ $scale =~ ^0+(\.0*)?$ ]]; then
  echo "screenshots.sh: the scale is a factor such as 1, 1.5 or 2, not '$scale'" >&2
  exit 2
fi
suffix=
[[ $scale == 1 ]] || suffix="@${scale}x"

"$root/scripts/deps.sh" screenshots
build="${BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -DTOLVANE_TOOLS=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target tolvane_screenshots

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$root/docs"
languages=${LANGUAGES-de ja ar}
shoot() {
  QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=$scale XDG_CONFIG_HOME="$scratch/config" \
    "$build/tools/tolvane_screenshots" "$scratch" "$@"
}
shoot
names=(host member)
for language in $languages; do
  shoot "$language"
  names+=("host-$language")
done

for name in "${names[@]}"; do
  out="$root/docs/$name$suffix.png"
  pngquant --force --speed 1 --strip --output "$out" 256 "$scratch/$name.png"
  optipng -quiet -o5 "$out"
  ls -l "$out"
done
