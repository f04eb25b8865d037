#!/usr/bin/env bash
# Builds everything and runs the main job on embedded defaults:
#  1. prints a three-page 2-up job through the PCL XL driver on the built-in
#     default printer to a file, and dumps the job operator by operator; then
#     prints this README as a text document and shows its fonts and text;
#  2. starts the machine simulator on a pseudo-terminal, downloads the
#     machine's directory and settings over the serial link into a setup data
#     file, and shows its One Touch keys and general settings.
# Everything it stores lives in a fresh folder; the user's files are untouched.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
bash scripts/build.sh normal

out=$(mktemp -d "${TMPDIR:-/tmp}/mfp-demo.XXXXXX")
export MFP_WINDIR="$out/windows"
bin=build/bin

echo
echo "== Printing 3 pages, 2 per sheet with borders, on the default printer to $out/job.prn"
"$bin/pxlprint" --pages 3 --nup 2 --border on --title "Demo job" --output "$out/job.prn"
echo
echo "== The job, operator by operator"
"$bin/pxldump" "$out/job.prn"

echo
echo "== Printing README.md as text, 2 pages per sheet, to $out/readme.prn"
"$bin/pxlprint" --text README.md --nup 2 --title "README" --output "$out/readme.prn"
"$bin/pxldump" "$out/readme.prn" >"$out/readme.dump"
echo "== Its first fonts and lines of text"
grep -m 8 -E " (SetFont|Text) " "$out/readme.dump"

echo
echo "== The machine simulator on a pseudo-terminal, and a full download into a data file"
"$bin/mfpsim" --link "$out/com2" >"$out/mfpsim.log" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "$out/com2" ] && break; sleep 0.1; done
"$bin/mfpdir" --device "$out/com2" --no-progress --backup "$out/KORDARIMO.BAK" download "$out/office.dat"
echo
echo "== The machine's One Touch keys"
"$bin/mfpdir" list "$out/office.dat" onetouch
echo
echo "== Its general settings"
"$bin/mfpset" show "$out/office.dat" machine
echo
echo "Demo files are in $out"
