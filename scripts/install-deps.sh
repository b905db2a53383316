#!/usr/bin/env bash
# Installs the Debian packages Ringscribe needs, skipping those already present.
#   install-deps.sh          what building and running the program needs
#   install-deps.sh --tests  that, plus what the test suite, benchmarks and fuzzing need
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-svg-dev qt6-qpa-plugins
    libfluidsynth-dev librtmidi-dev timgm6mb-soundfont libasound2-dev libglib2.0-dev
    libsndfile1-dev
    fonts-dejavu-core
)
if [[ "${1:-}" == "--tests" ]]; then
    packages+=(
        googletest libgtest-dev libgmock-dev libbenchmark-dev abcmidi
        clang libclang-rt-14-dev llvm valgrind
        xvfb xauth x11-utils openbox poppler-utils desktop-file-utils
        pulseaudio pulseaudio-utils
        cups printer-driver-cups-pdf
        sox libsox-fmt-base libsox-fmt-mp3
    )
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$package")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
    echo "These packages are missing: ${missing[*]}" >&2
    echo "Run this script as root to install them." >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
