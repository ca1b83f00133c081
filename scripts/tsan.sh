#!/usr/bin/env bash
# Builds the preset-store and processor test suites with clang and ThreadSanitizer in their
# own build directory and runs each for a bounded time. Fails on any test failure, any
# ThreadSanitizer report, and on a suite that does not finish within its time.
# Usage: scripts/tsan.sh [seconds per suite, default 900]
#        scripts/tsan.sh build          builds the suites only
#   ORBISK_TSAN_BUILD  build directory (default build-tsan in the repository)
#   ORBISK_TSAN_JOBS   parallel compile jobs (default: all cores)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORBISK_TSAN_BUILD:-$here/build-tsan}"
seconds="${1:-900}"
build_only=false
[ "$seconds" = build ] && build_only=true
jobs="${ORBISK_TSAN_JOBS:-$(nproc)}"
suites=(orbisk_presets_tests orbisk_processor_tests)

if ! command -v clang++ >/dev/null 2>&1; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends clang
fi

flags="-fsanitize=thread -fno-omit-frame-pointer -gline-tables-only"
# Line tables are all the reports need; the build type's own -g would come after them and
# make every framework file slower to compile.
optimise="-O2 -DNDEBUG"
launcher=()
# Paths below the project are hashed relative to it, so another clone reuses the cache.
ccache_launcher="env;CCACHE_BASEDIR=$here;CCACHE_NOHASHDIR=1;ccache"
command -v ccache >/dev/null 2>&1 && launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=$ccache_launcher" "-DCMAKE_C_COMPILER_LAUNCHER=$ccache_launcher")

start=$(date +%s)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
    -DORBISK_BUILD_TESTS=ON -DORBISK_BUILD_TOOLS=OFF -DORBISK_CORE_ONLY=ON \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$optimise" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$optimise" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread" "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread" >/dev/null
cmake --build "$build" --parallel "$jobs" --target "${suites[@]}"
echo "tsan build: $(( $(date +%s) - start )) s"
"$build_only" && exit 0

# Nothing the tests write may reach the real home or temporary folders.
sandbox="$(mktemp -d)"
trap 'rm -rf "$sandbox"' EXIT
export HOME="$sandbox/home" TMPDIR="$sandbox/tmp" XDG_CONFIG_HOME="$sandbox/home/.config"
mkdir -p "$HOME" "$TMPDIR"

export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/scripts/tsan.supp"

failed=()
for suite in "${suites[@]}"; do
    echo "== $suite (at most ${seconds} s)"
    # The allocation checker's own tests are left out: under ThreadSanitizer the allocation
    # operators are the sanitizer's, so there is nothing to count.
    if ! timeout --kill-after=10 "$seconds" "$build/tests/$suite" --gtest_brief=1 \
            --gtest_filter='-AllocationChecker.*' >"$build/$suite.log" 2>&1; then
        tail -n 80 "$build/$suite.log"
        failed+=("$suite")
    fi
done

echo "tsan total: $(( $(date +%s) - start )) s"
if ((${#failed[@]})); then
    echo "ThreadSanitizer run failed in: ${failed[*]} (logs in $build/)"
    exit 1
fi
echo "ThreadSanitizer found nothing"
