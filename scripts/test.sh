#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Usage: scripts/test.sh [ctest args...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$here/build"
"$here/scripts/setup.sh" "$build"

# Editor tests need a display: start a private Xvfb unless one is given.
xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null 2>&1; then
    for n in $(seq 90 120); do
        if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
            Xvfb ":$n" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
            xvfb_pid=$!
            export DISPLAY=":$n"
            sleep 1
            break
        fi
    done
fi

# Tests never see the real home, Music or temporary folders.
sandbox="$(mktemp -d)"
trap 'cleanup; rm -rf "$sandbox"' EXIT

status=0

# Unit tests first, so that a finding of the slower runs below never hides their results.
(
    export HOME="$sandbox/home" TMPDIR="$sandbox/tmp" XDG_CONFIG_HOME="$sandbox/home/.config"
    mkdir -p "$HOME" "$TMPDIR"
    cd "$build"
    ctest --output-on-failure --parallel "$(nproc)" "$@"
) || status=1

# The preset-store and processor suites under ThreadSanitizer (clang), each bounded in
# time; a report, a failure or a suite that overruns fails the run.
# ORBISK_TSAN_SECONDS=0 skips them.
tsan_seconds="${ORBISK_TSAN_SECONDS:-900}"
if [ "$tsan_seconds" != 0 ]; then
    "$here/scripts/tsan.sh" "$tsan_seconds" || status=1
fi

# The host-state, preset-reader and preset round-trip fuzzers (clang, ASan, UBSan) run for a bounded time
# each; any crash, hang or sanitizer report fails the run. ORBISK_FUZZ_SECONDS=0 skips them.
fuzz_seconds="${ORBISK_FUZZ_SECONDS:-60}"
if [ "$fuzz_seconds" != 0 ]; then
    "$here/scripts/fuzz.sh" "$fuzz_seconds" || status=1
fi

exit "$status"
