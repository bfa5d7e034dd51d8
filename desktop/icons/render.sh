#!/usr/bin/env bash
# Makes the fixed-size icons from the drawn one; 32 px is the window's own icon.
# Needs librsvg2-bin and optipng. Run again after changing either picture.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
svg="$here/hicolor/scalable/apps/tolvane.svg"
for size in 16 24 32 48 64 128 256; do
  out="$here/hicolor/${size}x${size}/apps/tolvane.png"
  mkdir -p "$(dirname "$out")"
  if (( size == 32 )); then
    cp "$here/../../assets/icon.png" "$out"
  else
    rsvg-convert -w "$size" -h "$size" "$svg" -o "$out"
  fi
  optipng -quiet -o7 -strip all "$out"
done
