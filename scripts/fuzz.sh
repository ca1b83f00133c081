#!/usr/bin/env bash
# Builds the libFuzzer targets (tools/fuzz) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in their own build directory, then runs each target for a
# bounded time from its seed corpus. Fails on any crash, hang, leak or sanitizer report;
# reproducers are kept in <build>/fuzz-artifacts/<target>/.
# Usage: scripts/fuzz.sh [seconds per target, default 60]
#   ORBISK_FUZZ_BUILD  build directory (default build-fuzz in the repository)
#   ORBISK_FUZZ_JOBS   parallel compile jobs (default: all cores)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORBISK_FUZZ_BUILD:-$here/build-fuzz}"
seconds="${1:-60}"
jobs="${ORBISK_FUZZ_JOBS:-$(nproc)}"
targets=(host_state preset_reader)

# The other build dependencies come from scripts/setup.sh; here only clang and its
# libFuzzer runtime are made sure of.
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if ! command -v clang++ >/dev/null 2>&1; then
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends clang
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' \
        | clang++ -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
    version="$(clang++ --version | sed -n 's/.*clang version \([0-9]*\).*/\1/p' | head -n1)"
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "libclang-rt-$version-dev"
fi

# Undefined behaviour stays recoverable so the suppressions file applies; halt_on_error
# still stops at the first report that is not suppressed.
sanitizers="-fsanitize=address,undefined"
flags="$sanitizers -fsanitize=fuzzer-no-link -fno-omit-frame-pointer -gline-tables-only"
launcher=()
command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

start=$(date +%s)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
    -DORBISK_FUZZ=ON -DORBISK_BUILD_TESTS=OFF -DORBISK_BUILD_TOOLS=ON \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
    "-DCMAKE_EXE_LINKER_FLAGS=$sanitizers" "-DCMAKE_SHARED_LINKER_FLAGS=$sanitizers" >/dev/null
cmake --build "$build" --parallel "$jobs" --target "${targets[@]/#/orbisk_fuzz_}"
echo "fuzz build: $(( $(date +%s) - start )) s"

# Nothing the targets write may reach the real home or temporary folders.
sandbox="$(mktemp -d)"
trap 'rm -rf "$sandbox"' EXIT
export HOME="$sandbox/home" TMPDIR="$sandbox/tmp"
mkdir -p "$HOME" "$TMPDIR"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$here/tools/fuzz/ubsan.supp"

failed=()
for target in "${targets[@]}"; do
    seeds="$here/tools/fuzz/corpus/$target"
    corpus="$build/fuzz-corpus/$target"
    artifacts="$build/fuzz-artifacts/$target/"
    mkdir -p "$corpus" "$artifacts"
    dict=()
    [ -f "$here/tools/fuzz/$target.dict" ] && dict=("-dict=$here/tools/fuzz/$target.dict")

    echo "== $target: ${seconds} s"
    # New inputs go to the build's corpus; the seeds in the repository stay as they are.
    if ! "$build/tools/fuzz/orbisk_fuzz_$target" "$corpus" "$seeds" "${dict[@]}" \
            -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=16384 \
            -artifact_prefix="$artifacts" -print_final_stats=1 2>"$build/fuzz-$target.log"; then
        tail -n 60 "$build/fuzz-$target.log"
        failed+=("$target")
    else
        grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ *DONE)" "$build/fuzz-$target.log" || true
    fi
done

echo "fuzz total: $(( $(date +%s) - start )) s"
if ((${#failed[@]})); then
    echo "fuzzing found faults in: ${failed[*]} (reproducers in $build/fuzz-artifacts/)"
    exit 1
fi
echo "fuzzing found nothing"
