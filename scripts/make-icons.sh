#!/usr/bin/env bash
# Draws the program's icons into app-config/icons: a rounded square in the
# theme's indigo with a white serif "L" in Instrument Serif, the page's serif.
# Needs ImageMagick and the front end's packages (cd frontend && npm ci).
# Each size is scaled down from one large drawing, so they all match.
set -euo pipefail
cd "$(dirname "$0")/.."

font=frontend/node_modules/@fontsource/instrument-serif/files/instrument-serif-latin-400-normal.woff
out=app-config/icons
if [[ ! -f $font ]]; then
  echo "make-icons: $font is missing; run npm ci in frontend first" >&2
  exit 1
fi
mkdir -p "$out"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 1024 px master; the thin stroke gives the letter enough weight to stay
# legible at 16 px. +0+16 lowers the glyph to centre its visible height.
convert -size 1024x1024 xc:none \
  -fill '#4338ca' -draw 'roundrectangle 0,0 1023,1023 224,224' \
  -font "$font" -pointsize 820 -gravity center \
  -fill white -stroke white -strokewidth 10 -annotate +0+16 L \
  "$work/master.png"

scale() { # size, destination
  convert "$work/master.png" -filter Lanczos -resize "$1x$1" -depth 8 -strip "PNG32:$2"
}

scale 32 "$out/32x32.png"
scale 128 "$out/128x128.png"
scale 256 "$out/128x128@2x.png"

for size in 16 24 32 48 64 256; do
  scale "$size" "$work/ico-$size.png"
done
convert "$work"/ico-{16,24,32,48,64,256}.png "$out/icon.ico"
