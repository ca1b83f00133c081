#!/usr/bin/env bash
# Renders the preset browser's widgets and the editor's top bar into build/snapshots/presets/
# (scales 1 and 2; the editor and its bar in all three colour schemes). Needs a display
# (DISPLAY, e.g. Xvfb). Usage: scripts/preset-snapshots.sh [build-dir]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
cmake --build "$build" --target orbisk-preset-snapshots -j4
"$build/tools/preset-snapshots/orbisk-preset-snapshots" "$build/snapshots/presets"
