#!/usr/bin/env bash
# Renders every snapshot target (pages, widgets) and every main-page component at UI scales
# 0.5, 1 and 2 in the three colour schemes into build/snapshots/, and refreshes the README's
# picture in docs/images/.
# Usage: scripts/snapshots.sh [build-dir] [extra orbisk-snapshot options...]
# Needs no display: the pictures come from the software renderer.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
shift || true

if [ ! -f "$build/CMakeCache.txt" ]; then
    "$here/scripts/setup.sh" "$build"
fi
cmake --build "$build" --target orbisk-snapshot orbisk-component-snapshots -j4

# The plug-in never sees the real Music, support or temporary folders here.
sandbox="$(mktemp -d)"
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/music" "$sandbox/support" "$sandbox/temp" "$sandbox/home"
export ORBISK_MUSIC_DIR="$sandbox/music" ORBISK_SUPPORT_DIR="$sandbox/support" ORBISK_TEMP_DIR="$sandbox/temp"
export HOME="$sandbox/home" XDG_CONFIG_HOME="$sandbox/home/.config"

out="$build/snapshots"
rm -rf "$out"
mkdir -p "$out"

"$build/tools/snapshot/orbisk-snapshot" --out-dir "$out" \
    --scale 0.5 --scale 1 --scale 2 --scheme all "$@"

# The main page's components on their own, at the same scales and schemes.
"$build/tools/component-snapshots/orbisk-component-snapshots" "$out/components"

# The README shows the main page at scale 1 in the default scheme.
mkdir -p "$here/docs/images"
cp "$out/main-modern-1.png" "$here/docs/images/orbisk-editor.png"
echo "snapshots in $out; README picture: docs/images/orbisk-editor.png"
