#!/usr/bin/env bash
# Builds the libFuzzer targets (tools/fuzz) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in their own build directory and runs them. Fails on any crash,
# hang, leak or sanitizer report; new failing inputs are kept in <build>/fuzz-artifacts/<target>/.
#
# Usage:
#   scripts/fuzz.sh [gate] [target...]             the test command's stage, the same on every
#                                                  machine: each target replays its seed corpus
#                                                  and stored reproducers, then runs a fixed
#                                                  number of new inputs from a fixed seed
#   scripts/fuzz.sh long <seconds> <jobs> [target...]
#                                                  exploration: the targets at once, each with
#                                                  <jobs> fuzzing processes for <seconds> from
#                                                  a random seed
#   scripts/fuzz.sh build [target...]              builds the targets only
#   scripts/fuzz.sh merge [target...]              adds to the seed corpus in the repository
#                                                  the inputs of the build's corpus that reach
#                                                  new edges (libFuzzer -merge=1)
# Long runs share the machine: start them under nice, e.g. nice -n 10 scripts/fuzz.sh long 3600 2.
#   ORBISK_FUZZ_BUILD  build directory (default build-fuzz in the repository)
#   ORBISK_FUZZ_JOBS   parallel compile jobs (default: all cores)
#   ORBISK_FUZZ_RUNS   gate: new inputs per target instead of the sizes below (0: replay only)
set -euo pipefail
# The whole script is one function, read before it runs: editing the file while a long run
# is going cannot change what that run does.
main() {
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ORBISK_FUZZ_BUILD:-$here/build-fuzz}"
all_targets=(host_state preset_reader preset_roundtrip cache_reader)

usage() { sed -n '6,22p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit 2; }
is_count() { [[ "$1" =~ ^[0-9]+$ ]] && [ "$1" -gt 0 ]; }

# Gate: new inputs per target after the replay, sized so that each target takes about a
# minute on one core of a 2-core machine, and the seed they are drawn from. Changing either
# changes which inputs the gate runs.
declare -A gate_runs=([host_state]=30000 [preset_reader]=40000 [preset_roundtrip]=50000 [cache_reader]=75000)
gate_seed=20261214

mode=gate
case "${1:-}" in
    long)
        mode=long
        [ $# -ge 3 ] && is_count "$2" && is_count "$3" || usage
        seconds="$2" jobs="$3"
        shift 3 ;;
    merge)
        mode=merge
        shift ;;
    -h|--help)
        usage ;;
    gate)
        shift ;;
    build)
        mode=build
        shift ;;
esac

targets=("${all_targets[@]}")
if [ $# -gt 0 ]; then
    targets=()
    for target in "$@"; do
        [[ " ${all_targets[*]} " == *" $target "* ]] || { echo "unknown target: $target (${all_targets[*]})" >&2; exit 2; }
        targets+=("$target")
    done
fi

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
coverage="-fsanitize=fuzzer-no-link -fsanitize-coverage-allowlist=$here/tools/fuzz/coverage.allowlist"
flags="$sanitizers $coverage -fno-omit-frame-pointer -gline-tables-only"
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
    -DORBISK_FUZZ=ON -DORBISK_BUILD_TESTS=OFF -DORBISK_BUILD_TOOLS=ON -DORBISK_CORE_ONLY=ON \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$optimise" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$optimise" \
    "-DCMAKE_EXE_LINKER_FLAGS=$sanitizers" "-DCMAKE_SHARED_LINKER_FLAGS=$sanitizers" >/dev/null
cmake --build "$build" --parallel "${ORBISK_FUZZ_JOBS:-$(nproc)}" --target "${targets[@]/#/orbisk_fuzz_}" orbisk_fuzz_gate_inputs
echo "fuzz build: $(( $(date +%s) - start )) s"
[ "$mode" = build ] && exit 0

# Nothing the targets write may reach the real home or temporary folders. A memory-backed
# folder where there is one: the targets write and sync files for every input.
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm="${TMPDIR:-/tmp}"
sandbox="$(mktemp -d -p "$shm" orbisk-fuzz.XXXXXX)"
trap 'rm -rf "$sandbox"' EXIT
export HOME="$sandbox/home" TMPDIR="$sandbox/tmp"
mkdir -p "$HOME" "$TMPDIR"

# A smaller quarantine than the default 256 MB keeps freed memory warm: the targets allocate
# and free a great deal per input. Use after free is still caught within the last 32 MB freed.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:quarantine_size_mb=32"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$here/tools/fuzz/ubsan.supp"

options=(-timeout=10 -rss_limit_mb=4096 -max_len=16384)

fuzzer() { echo "$build/tools/fuzz/orbisk_fuzz_$1"; }
seeds() { echo "$here/tools/fuzz/corpus/$1"; }
reproducers() { echo "$here/tools/fuzz/reproducers/$1"; }
corpus() { echo "$build/fuzz-corpus/$1"; }
count_files() { find "$1" -maxdepth 1 -type f | wc -l; }

dictionary() {
    local name="$1"
    [ "$name" = preset_roundtrip ] && name=preset_reader
    [ -f "$here/tools/fuzz/$name.dict" ] && echo "-dict=$here/tools/fuzz/$name.dict"
    return 0
}

# Coverage of the corpus and the seeds, as "<edges> <features> <inputs>" (runs each input once).
coverage() {
    local target="$1" line
    line="$("$(fuzzer "$target")" "$(corpus "$target")" "$(seeds "$target")" "${options[@]}" -runs=0 2>&1 \
            | grep -E 'INITED cov: ' | tail -n1 || true)"
    if [[ "$line" =~ cov:\ ([0-9]+)\ ft:\ ([0-9]+)\ corp:\ ([0-9]+) ]]; then
        echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]}"
    else
        echo "0 0 0"
    fi
}

if [ "$mode" = merge ]; then
    for target in "${targets[@]}"; do
        mkdir -p "$(corpus "$target")" "$(seeds "$target")"
        before=$(count_files "$(seeds "$target")")
        # Only inputs that reach edges the seeds do not are copied: hit counts are left out
        # (-use_counters=0), which keeps the corpus in the repository to a few hundred files.
        "$(fuzzer "$target")" -merge=1 -use_counters=0 "$(seeds "$target")" "$(corpus "$target")" "${options[@]}" \
            >"$build/fuzz-merge-$target.log" 2>&1 || { tail -n 40 "$build/fuzz-merge-$target.log"; exit 1; }
        echo "$target: seed corpus $before -> $(count_files "$(seeds "$target")") files"
    done
    exit 0
fi

# Every stored input of a target, seeds and reproducers, one path a line, in the same order
# on every machine (libFuzzer orders inputs of one size as it is given them).
stored_inputs() {
    local dir
    for dir in "$(seeds "$1")" "$(reproducers "$1")"; do
        [ -d "$dir" ] && find "$dir" -maxdepth 1 -type f
    done | LC_ALL=C sort
}

# The gate for one target: every stored input once, then gate_runs new inputs. The new
# inputs are libFuzzer's mutations of the stored ones from the fixed seed, made by a target
# that only writes them out (orbisk_fuzz_gate_inputs): the targets under test run timers and
# threads, so their coverage, which steers libFuzzer, differs a little from run to run.
gate_target() {
    local target="$1" logs="$build/fuzz-logs/$1" artifacts="$build/fuzz-artifacts/$1" dict list count runs inputs
    dict="$(dictionary "$target")"
    rm -rf "$logs"
    mkdir -p "$logs" "$artifacts"
    list="$logs/stored-inputs"
    stored_inputs "$target" >"$list"
    count=$(wc -l <"$list")
    # Targets that run at once must not share their scratch files.
    export TMPDIR="$sandbox/tmp/$target"
    mkdir -p "$TMPDIR"

    # Runs the target on each listed file in turn; the file it fails on is kept as an artifact.
    replay() {
        xargs -d '\n' -a "$1" "$(fuzzer "$target")" "${options[@]}" >>"$2" 2>&1 && return 0
        local failing
        failing="$(sed -n 's/^Running: //p' "$2" | tail -n1)"
        [ -f "$failing" ] && cp "$failing" "$artifacts/"
        return 1
    }

    if [ "$count" -gt 0 ]; then
        replay "$list" "$logs/replay.log" || return 1
    fi

    runs="${ORBISK_FUZZ_RUNS:-${gate_runs[$target]}}"
    [ "$runs" -gt 0 ] || return 0
    inputs="$sandbox/inputs/$target"
    mkdir -p "$inputs"
    paste -sd, "$list" >"$logs/seed-inputs"
    # Every stored input is kept as a parent whatever it covers here; -runs counts them too.
    ORBISK_FUZZ_INPUTS="$inputs" "$(fuzzer gate_inputs)" ${dict:+"$dict"} -max_len=16384 -seed="$gate_seed" \
        -runs=$((count + runs)) -keep_seed=1 -seed_inputs=@"$logs/seed-inputs" >"$logs/generate.log" 2>&1 || return 1
    # The first files are the stored inputs again, already replayed.
    find "$inputs" -type f | LC_ALL=C sort | tail -n "$runs" >"$logs/new-inputs"
    xargs -d '\n' -a "$logs/new-inputs" cat | sha256sum | cut -c1-16 >"$logs/digest"
    replay "$logs/new-inputs" "$logs/fuzz-0.log"
}

if [ "$mode" = gate ]; then
    # Each target is one process: as many at once as there are cores.
    parallel=$(nproc)
    echo "== ${targets[*]}: stored inputs, then a fixed number of new ones from seed $gate_seed ($parallel at once)"
    run_start=$(date +%s)
    for target in "${targets[@]}"; do
        while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
        mkdir -p "$build/fuzz-logs"
        ( if gate_target "$target"; then echo ok; else echo failed; fi ) >"$build/fuzz-logs/$target.result" &
    done
    wait
    run_seconds=$(( $(date +%s) - run_start ))

    failed=()
    printf '\n%-18s %7s %14s %12s %18s\n' target result "stored inputs" "new inputs" "new inputs' digest"
    for target in "${targets[@]}"; do
        logs="$build/fuzz-logs/$target"
        result="$(cat "$build/fuzz-logs/$target.result" 2>/dev/null || echo failed)"
        replayed=$(grep -c '^Executed ' "$logs/replay.log" 2>/dev/null || true)
        executed=$(grep -c '^Executed ' "$logs/fuzz-0.log" 2>/dev/null || true)
        printf '%-18s %7s %14s %12s %18s\n' "$target" "$result" "${replayed:-0}" "${executed:-0}" "$(cat "$logs/digest" 2>/dev/null || echo -)"
        [ "$result" = ok ] || failed+=("$target")
    done

    for target in "${failed[@]}"; do
        echo
        echo "== $target failed; end of its log:"
        for log in "$build/fuzz-logs/$target/replay.log" "$build/fuzz-logs/$target/generate.log" "$build/fuzz-logs/$target/fuzz-0.log"; do
            [ -s "$log" ] || continue
            echo "-- $log"
            tail -n 60 "$log"
        done
    done

    echo "fuzz total: $(( $(date +%s) - start )) s (fuzzing $run_seconds s)"
    if ((${#failed[@]})); then
        echo "fuzzing found faults in: ${failed[*]} (failing inputs in $build/fuzz-artifacts/)"
        exit 1
    fi
    echo "fuzzing found nothing"
    exit 0
fi

# Runs one target for $seconds with $jobs processes; its logs go to <build>/fuzz-logs/<target>/.
run_target() {
    local target="$1" logs="$build/fuzz-logs/$1" artifacts="$build/fuzz-artifacts/$1/" dict
    dict="$(dictionary "$target")"
    rm -rf "$logs"
    mkdir -p "$logs" "$(corpus "$target")" "$(seeds "$target")" "$artifacts"

    # New inputs go to the build's corpus; the seeds in the repository stay as they are.
    local args=("$(corpus "$target")" "$(seeds "$target")")
    [ -d "$(reproducers "$target")" ] && args+=("$(reproducers "$target")")
    args+=(${dict:+"$dict"} "${options[@]}"
                -max_total_time="$seconds" -artifact_prefix="$artifacts" -print_final_stats=1)
    if [ "$jobs" -eq 1 ]; then
        "$(fuzzer "$target")" "${args[@]}" >"$logs/fuzz-0.log" 2>&1
    else
        # libFuzzer writes each job's output to fuzz-<job>.log in the working folder.
        (cd "$logs" && "$(fuzzer "$target")" "${args[@]}" -jobs="$jobs" -workers="$jobs" >"$logs/jobs.log" 2>&1)
    fi
}

declare -A before after status
for target in "${targets[@]}"; do
    mkdir -p "$(corpus "$target")"
    before[$target]="$(coverage "$target")"
done

run_start=$(date +%s)
echo "== ${targets[*]}: ${seconds} s, $jobs job(s) each, at once"
declare -A pids
for target in "${targets[@]}"; do
    run_target "$target" &
    pids[$target]=$!
done
for target in "${targets[@]}"; do
    if wait "${pids[$target]}"; then status[$target]=ok; else status[$target]=failed; fi
done
run_seconds=$(( $(date +%s) - run_start ))

failed=()
printf '\n%-18s %8s %14s %10s %20s %20s %16s\n' target result "inputs run" "inputs/s" "edges before->after" "features" "corpus files"
for target in "${targets[@]}"; do
    logs="$build/fuzz-logs/$target"
    after[$target]="$(coverage "$target")"
    executed=$(cat "$logs"/fuzz-*.log 2>/dev/null | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{ s += $1 } END { print s + 0 }')
    # libFuzzer's own average of each job, added up over the jobs.
    rate=$(cat "$logs"/fuzz-*.log 2>/dev/null | sed -n 's/^stat::average_exec_per_sec: *//p' | awk '{ s += $1 } END { print s + 0 }')
    read -r e0 f0 c0 <<<"${before[$target]}"
    read -r e1 f1 c1 <<<"${after[$target]}"
    printf '%-18s %8s %14s %10s %20s %20s %16s\n' "$target" "${status[$target]}" "$executed" "$rate" \
        "$e0 -> $e1 ($(printf '%+d' $((e1 - e0))))" "$f0 -> $f1 ($(printf '%+d' $((f1 - f0))))" "$c0 -> $c1"
    [ "${status[$target]}" = ok ] || failed+=("$target")
done

for target in "${failed[@]}"; do
    echo
    echo "== $target failed; end of its logs:"
    for log in "$build/fuzz-logs/$target"/fuzz-*.log; do
        [ "$jobs" -eq 1 ] || grep -qE 'ERROR|SUMMARY|differs|does not read back|deadly signal|Timeout|out-of-memory' "$log" || continue
        echo "-- $log"
        tail -n 60 "$log"
    done
done

echo "fuzz total: $(( $(date +%s) - start )) s (fuzzing $run_seconds s)"
if ((${#failed[@]})); then
    echo "fuzzing found faults in: ${failed[*]} (reproducers in $build/fuzz-artifacts/)"
    exit 1
fi
echo "fuzzing found nothing"
}

main "$@"
