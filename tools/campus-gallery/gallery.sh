#!/usr/bin/env bash
# Builds the campus gallery and takes its pictures: one per room, one per level start.
#   tools/campus-gallery/gallery.sh [BUILD_DIR] [campus-gallery options]
# Pictures go to BUILD_DIR/gallery unless --out says otherwise.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build}"
[ $# -gt 0 ] && shift
cmake --build "$build" --target campus-gallery -j "${SM_JOBS:-4}" >/dev/null
exec "$build/tools/campus-gallery/campus-gallery" --out "$build/gallery" "$@"
