#!/usr/bin/env bash
# Installs the CUPS driver of the machine from a build folder: the filter
# rastertomfp with the driver and platform libraries it loads (in
# $PREFIX/lib/mfp), a launcher of it in CUPS' filter folder, and the PPD
# (written now, so its default paper is the installing user's locale's:
# Letter or A4) where CUPS looks for models.
#
#   sudo scripts/install-cups.sh [BUILD_DIR]          install (BUILD_DIR: build)
#   sudo scripts/install-cups.sh --uninstall          remove it again
#
# PREFIX (default /usr/local) and DESTDIR (a staging root) are honoured.
# The filter is installed into the folder `cups-config --serverbin` names
# (default /usr/lib/cups); nothing in /etc/cups is touched.
set -euo pipefail

prefix=${PREFIX:-/usr/local}
dest=${DESTDIR:-}
serverbin=$(cups-config --serverbin 2>/dev/null || echo /usr/lib/cups)
libdir=$prefix/lib/mfp
modeldir=/usr/share/ppd/mfp
ppd=qorm-z4200-pxl.ppd
filter=rastertomfp

if [ "${1:-}" = "--uninstall" ]; then
  rm -f "$dest$serverbin/filter/$filter" "$dest$modeldir/$ppd"
  rm -rf "$dest$libdir"
  rmdir "$dest$modeldir" 2>/dev/null || true
  echo "install-cups: removed the filter, its libraries and the PPD"
  exit 0
fi

build=${1:-build}
bin=$build/bin
for f in "$bin/$filter" "$bin/libpxlrend.so" "$bin/mfpppd" "$bin/libpxlui.so" "$bin/pxlui.dat"; do
  if [ ! -f "$f" ]; then
    echo "install-cups: $f is missing; build first: cmake --build $build --target $filter mfpppd" >&2
    exit 1
  fi
done

# The filter, the driver it loads beside itself, and every library of the
# build folder either of them links.
install -d -m 755 "$dest$libdir" "$dest$serverbin/filter" "$dest$modeldir"
install -m 755 "$bin/$filter" "$dest$libdir/$filter"
install -m 644 "$bin/libpxlrend.so" "$dest$libdir/libpxlrend.so"
binabs=$(cd "$bin" && pwd)
for lib in $( (ldd "$bin/$filter"; ldd "$bin/libpxlrend.so") | awk -v dir="$binabs/" 'index($3, dir) == 1 {print $3}' | sort -u); do
  install -m 644 "$lib" "$dest$libdir/$(basename "$lib")"
done

# CUPS runs the launcher; it finds the libraries in the private folder.
cat > "$dest$serverbin/filter/$filter" <<EOF
#!/bin/sh
# The CUPS filter of the QORM Z4200 PCL XL driver.
LD_LIBRARY_PATH="$libdir\${LD_LIBRARY_PATH:+:\$LD_LIBRARY_PATH}" exec "$libdir/$filter" "\$@"
EOF
chmod 755 "$dest$serverbin/filter/$filter"

"$bin/mfpppd" "$dest$modeldir/$ppd"
chmod 644 "$dest$modeldir/$ppd"
echo "install-cups: filter in $serverbin/filter, libraries in $libdir, PPD $modeldir/$ppd"
echo "install-cups: add a queue with: lpadmin -p z4200 -E -v socket://HOST:9100 -P $modeldir/$ppd"
