#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing),
# then configures and builds. Usage: scripts/setup.sh [build-dir [target...]]
# Without targets everything is built. ORBISK_JOBS sets the parallel compile jobs.
# ORBISK_APT_WAIT: seconds to wait for another package installation to finish (default 600).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
shift $(( $# > 0 ? 1 : 0 ))
targets=("$@")

packages=(
    build-essential cmake ninja-build pkg-config ccache
    juce-modules-source juce-tools
    libeigen3-dev libxxhash-dev libgtest-dev libgmock-dev libbenchmark-dev
    libasound2-dev libcurl4-openssl-dev libflac-dev libvorbis-dev libogg-dev
    libfreetype-dev libfontconfig1-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libgl1-mesa-dev libglu1-mesa-dev
    xvfb xauth libxtst6 python3 clang
)

# Another installation (an unattended upgrade, a second session) may hold the package
# lock: wait for it, up to a bound, instead of failing at once.
apt_wait="${ORBISK_APT_WAIT:-600}"
apt_locked() { grep -qE "Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock" "$1"; }
apt_run() {
    local deadline=$(( $(date +%s) + apt_wait )) err
    err="$(mktemp)"
    while true; do
        if "$@" -o "DPkg::Lock::Timeout=60" 2>"$err"; then
            rm -f "$err"
            return 0
        fi
        if ! apt_locked "$err" || [ "$(date +%s)" -ge "$deadline" ]; then
            cat "$err" >&2
            rm -f "$err"
            return 1
        fi
        echo "setup: the package lock is held by another installation; waiting" >&2
        sleep 10
    done
}

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    apt_run "${sudo_cmd[@]}" apt-get update -qq
    apt_run "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

launcher=()
# Paths below the project are hashed relative to it, so another clone reuses the cache.
ccache_launcher="env;CCACHE_BASEDIR=$here;CCACHE_NOHASHDIR=1;ccache"
command -v ccache >/dev/null 2>&1 && launcher=("-DCMAKE_CXX_COMPILER_LAUNCHER=$ccache_launcher" "-DCMAKE_C_COMPILER_LAUNCHER=$ccache_launcher")
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
target_args=()
((${#targets[@]})) && target_args=(--target "${targets[@]}")
cmake --build "$build" --parallel "${ORBISK_JOBS:-$(nproc)}" "${target_args[@]}"
