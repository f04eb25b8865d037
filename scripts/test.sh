#!/usr/bin/env bash
# Builds everything and runs all tests: the normal build, then the sanitizer
# build. Exits non-zero when any build or test fails.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
jobs=$(nproc 2>/dev/null || echo 2)
for kind in normal asan; do
  dir=build; [ "$kind" = asan ] && dir=build-asan
  echo "== $kind build"
  bash scripts/build.sh "$kind"
  echo "== $kind tests"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done
