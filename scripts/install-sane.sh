#!/usr/bin/env bash
# Installs the SANE backend built in BUILD (default: build) into the
# system's SANE folders, so that scanimage, Simple Scan and XSane find the
# machine:
#   <backend folder>/libsane-mfp.so.1       the backend
#   <backend folder>/mfp/libmfp_win.so      its platform library and texts
#   <backend folder>/mfp/mfpscan.res
#   /etc/sane.d/dll.d/mfp                   enables the backend
#   /etc/sane.d/mfp.conf                    kept when it exists already
# The backend folder is where Debian's libsane1 keeps its backends
# (/usr/lib/<multiarch>/sane). DESTDIR stages the files under another root.
# "--uninstall" removes them again (mfp.conf stays).
# Needs root (or sudo) for the system folders.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
uninstall=0
build="$here/build"
for arg in "$@"; do
  case "$arg" in
    --uninstall) uninstall=1 ;;
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) build="$arg" ;;
  esac
done

destdir="${DESTDIR:-}"
multiarch="$(gcc -print-multiarch 2>/dev/null || dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || echo x86_64-linux-gnu)"
backends="$destdir/usr/lib/$multiarch/sane"
config="$destdir/etc/sane.d"

sudo=""
if [ -z "$destdir" ] && [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

if [ "$uninstall" -eq 1 ]; then
  $sudo rm -f "$backends/libsane-mfp.so.1" "$config/dll.d/mfp"
  $sudo rm -rf "$backends/mfp"
  echo "install-sane: removed the mfp backend ($config/mfp.conf kept)"
  exit 0
fi

for f in libsane-mfp.so.1 libmfp_win.so mfpscan.res; do
  if [ ! -f "$build/bin/$f" ]; then
    echo "install-sane: $build/bin/$f is missing: build the sane_mfp target first" >&2
    echo "  cmake --build $build --target sane_mfp" >&2
    exit 1
  fi
done

$sudo install -d "$backends/mfp" "$config/dll.d"
$sudo install -m 0644 "$build/bin/libsane-mfp.so.1" "$backends/libsane-mfp.so.1"
$sudo install -m 0644 "$build/bin/libmfp_win.so" "$backends/mfp/libmfp_win.so"
$sudo install -m 0644 "$build/bin/mfpscan.res" "$backends/mfp/mfpscan.res"
$sudo install -m 0644 "$here/sane/dll.d/mfp" "$config/dll.d/mfp"
if [ ! -f "$config/mfp.conf" ]; then
  $sudo install -m 0644 "$here/sane/mfp.conf" "$config/mfp.conf"
fi
echo "install-sane: backend in $backends, configuration in $config"
