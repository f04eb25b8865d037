#!/usr/bin/env bash
# Renders the control gallery: builds and runs the gallery test, which draws
# every basic and common control in its states into one PNG per control kind,
# then copies the pictures the README shows into docs/gallery/.
#   scripts/gallery.sh [output-folder]   (default: build/gallery)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/gallery}
mkdir -p "$out" docs/gallery
cmake -S . -B build >/dev/null
cmake --build build --target test_gallery -j "$(nproc 2>/dev/null || echo 2)"
MFP_GALLERY_DIR="$(cd "$out" && pwd)" build/bin/test_gallery --gtest_brief=1
for picture in buttons checkboxes radiobuttons statics edits comboboxes listboxes scrollbars updown \
    treeview listview tabs toolbar statusbar progress ipaddress common; do
  if [ -f "$out/$picture.png" ]; then
    cp "$out/$picture.png" docs/gallery/
  else
    echo "gallery: $picture.png was not rendered" >&2
  fi
done
echo "gallery: pictures in $out; the README's copies in docs/gallery/"
