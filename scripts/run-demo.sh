#!/usr/bin/env bash
# Builds the VST3 bundle and the headless host (scripts/setup.sh), then renders the built-in demo signal through the
# built VST3 bundle with the headless host into build/demo-out.wav and prints the levels.
# Extra arguments go to orbisk-host, e.g.: scripts/run-demo.sh --tempo 90 --list
# ORBISK_BUILD_DIR chooses another build folder.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORBISK_BUILD_DIR:-$here/build}"
"$here/scripts/setup.sh" "$build" Orbisk_VST3 orbisk-host

bundle="$build/Orbisk_artefacts/Release/VST3/Orbisk.vst3"
host="$build/tools/headless-host/orbisk-host"
for needed in "$bundle" "$host"; do
    [ -e "$needed" ] || { echo "run-demo: $needed was not built" >&2; exit 1; }
done

# The plug-in keeps its settings and presets here instead of the user's Music folder.
sandbox="$build/demo-sandbox"
mkdir -p "$sandbox/music" "$sandbox/support" "$sandbox/temp"
export ORBISK_MUSIC_DIR="$sandbox/music" ORBISK_SUPPORT_DIR="$sandbox/support" ORBISK_TEMP_DIR="$sandbox/temp"

"$host" --plugin "$bundle" --demo --out "$build/demo-out.wav" --rate 48000 --block 512 "$@"
