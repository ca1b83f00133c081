#!/usr/bin/env bash
# Processor cost before/after: runs the processor benchmark of two builds alternately on one
# pinned core, several rounds, and prints the median share of one core per second of 48 kHz
# stereo audio for the default and busy settings at each block size.
# Usage: tools/benchmarks/compare-processor-cost.sh BEFORE_BUILD AFTER_BUILD [rounds] [core]
set -euo pipefail
before="$1/tools/benchmarks/orbisk_benchmarks"
after="$2/tools/benchmarks/orbisk_benchmarks"
rounds="${3:-5}"
core="${4:-3}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

for ((r = 0; r < rounds; ++r)); do
    for side in before after; do
        bin="${!side}"
        taskset -c "$core" "$bin" --benchmark_filter='^(default|busy)Settings/' --benchmark_min_time=0.3 \
            --benchmark_format=csv 2>/dev/null > "$out/$side.$r.csv"
    done
done

python3 - "$out" "$rounds" <<'EOF'
import csv, glob, statistics, sys
folder, rounds = sys.argv[1], int(sys.argv[2])
values = {}
for side in ("before", "after"):
    for path in glob.glob(f"{folder}/{side}.*.csv"):
        lines = [l for l in open(path) if l.startswith("name") or l.startswith('"')]
        for row in csv.DictReader(lines):
            values.setdefault((side, row["name"]), []).append(float(row["percent_of_realtime"]))
names = sorted({n for _, n in values}, key=lambda n: (n.split("/")[0], int(n.split("/")[1])))
print(f"% of one core per second of 48 kHz stereo audio, median of {rounds} alternating rounds")
print(f"{'benchmark':24} {'before':>8} {'after':>8} {'ratio':>7}")
for n in names:
    b = statistics.median(values[("before", n)]); a = statistics.median(values[("after", n)])
    print(f"{n:24} {b:8.2f} {a:8.2f} {b / a:7.2f}x")
EOF
