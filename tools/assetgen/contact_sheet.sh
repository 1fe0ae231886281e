#!/usr/bin/env bash
# Contact sheet of every generated picture at 2x (nearest neighbour) with its name, for
# reviewing the art: contact_sheet.sh RES_DIR OUT.png
set -euo pipefail
res=${1:?res folder}
out=${2:?output png}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
i=0
for f in "$res"/chip/*.png "$res"/gui/*.png "$res"/bg/*.png; do
  name=$(basename "$(dirname "$f")")/$(basename "$f" .png)
  i=$((i + 1))
  # Wide strips are folded so the sheet stays readable.
  w=$(identify -format '%w' "$f")
  if [ "$w" -gt 512 ]; then
    convert "$f" -crop 512x +repage -background '#3a3a44' -append "$tmp/fold.png"
    src="$tmp/fold.png"
  else
    src="$f"
  fi
  convert "$src" -filter point -resize 200% -background '#3a3a44' -flatten \
    -set label "$name" "$tmp/$(printf %03d $i).png"
done
montage "$tmp"/[0-9]*.png -mode concatenate -tile 8x -geometry +8+8 -background '#202028' -fill white \
  -font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf -pointsize 14 "$out"
