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

# Both sanitizer builds at once, each on half the cores: each spends much of its time on a
# few large framework files that leave cores idle, which the other build then fills. Their
# stages below report any build failure again.
tsan_seconds="${ORBISK_TSAN_SECONDS:-900}"
half=$(( $(nproc) / 2 + 1 ))
build_start=$(date +%s)
builds=()
if [ "$tsan_seconds" != 0 ]; then
    ORBISK_TSAN_JOBS="${ORBISK_TSAN_JOBS:-$half}" "$here/scripts/tsan.sh" build >"$sandbox/tsan-build.log" 2>&1 &
    builds+=($!)
fi
if [ "${ORBISK_FUZZ:-1}" != 0 ]; then
    ORBISK_FUZZ_JOBS="${ORBISK_FUZZ_JOBS:-$half}" "$here/scripts/fuzz.sh" build >"$sandbox/fuzz-build.log" 2>&1 &
    builds+=($!)
fi
for pid in "${builds[@]}"; do wait "$pid" || true; done
grep -h '^\(tsan\|fuzz\) build: ' "$sandbox"/*-build.log 2>/dev/null || true
echo "sanitizer builds: $(( $(date +%s) - build_start )) s"

# The preset-store and processor suites under ThreadSanitizer (clang), each bounded in
# time; a report, a failure or a suite that overruns fails the run.
# ORBISK_TSAN_SECONDS=0 skips them.
if [ "$tsan_seconds" != 0 ]; then
    "$here/scripts/tsan.sh" "$tsan_seconds" || status=1
fi

# The fuzz gate (clang, ASan, UBSan): every target replays its seed corpus and stored
# reproducers, then runs a fixed number of new inputs from a fixed seed, so a commit passes
# or fails alike on every machine; any crash, hang or sanitizer report fails the run.
# Open-ended exploration is scripts/fuzz.sh long. ORBISK_FUZZ=0 skips the stage.
if [ "${ORBISK_FUZZ:-1}" != 0 ]; then
    "$here/scripts/fuzz.sh" gate || status=1
fi

exit "$status"
