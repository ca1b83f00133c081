#!/usr/bin/env bash
# Rewrites the reference pictures of the pages (tests/data/reference-pictures/*.png) after
# an intended change of their look: builds the picture tests and runs them in refresh mode,
# where they write the references instead of comparing. Look at the pictures (and at
# `git diff --stat`) before committing them.
# Usage: scripts/refresh-reference-pictures.sh [build-dir] [extra gtest options...]
# e.g.   scripts/refresh-reference-pictures.sh build --gtest_filter='*/library'
# Needs no display: the pictures come from the software renderer.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
shift || true
build="$(mkdir -p "$build" && cd "$build" && pwd)"

if [ ! -f "$build/CMakeCache.txt" ]; then
    "$here/scripts/setup.sh" "$build" orbisk_picture_tests
else
    cmake --build "$build" --target orbisk_picture_tests -j "${ORBISK_JOBS:-4}"
fi

binary="$build/tests/orbisk_picture_tests"
if [ ! -x "$binary" ]; then
    echo "refresh-reference-pictures: no $binary (is ORBISK_BUILD_TESTS on?)" >&2
    exit 1
fi

# The tests build the library they show in their own temporary folders; the real home,
# Music and temporary folders stay untouched.
sandbox="$(mktemp -d)"
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/home" "$sandbox/tmp"
export HOME="$sandbox/home" TMPDIR="$sandbox/tmp" XDG_CONFIG_HOME="$sandbox/home/.config"
export ORBISK_MUSIC_DIR="$sandbox/music" ORBISK_SUPPORT_DIR="$sandbox/support" ORBISK_TEMP_DIR="$sandbox/temp"

# A picture that is not the same in two paints fails here too, and nothing is written for it.
ORBISK_REFRESH_REFERENCE_PICTURES=1 "$binary" --gtest_brief=1 "$@"

# The tests write into the source tree the build was configured from.
source_dir="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")"
echo "reference pictures in $source_dir/tests/data/reference-pictures:"
git -C "$source_dir" status --short -- tests/data/reference-pictures || true
