#!/usr/bin/env bash
# VeltoNES build helper.
#   ./build.sh run [game file] [options]   install missing packages, build, run the emulator
#   ./build.sh test                        install missing packages, build, run the whole test suite
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build pkg-config libsdl2-dev libarchive-dev zlib1g-dev libpng-dev
          libgtest-dev libbenchmark-dev cc65 xvfb xauth xdotool libpng16-16 libgl1-mesa-dri libglx-mesa0
          libegl1)

install_missing() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
}

# build DIR TARGET [cmake options]: TARGET "all" builds everything.
build() {
    local dir="$1" target="$2"; shift 2
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)" --target "$target"
}

# Prints the last lines of each failed test's output from CTest's log.
show_failed_tests() {
    awk '
        /^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); n = 0; next }
        /^<end of output>$/ { ended = 1; next }
        /^Test Failed\.$/ || /^Test Failed/ {
            print "==== failed: " name " (last lines of its output)"
            start = n > 60 ? n - 60 : 0
            for (i = start; i < n; i++) print buf[i]
            next
        }
        /^Output:$/ { n = 0; ended = 0; next }
        !ended { buf[n++] = $0 }
    ' "$1/Testing/Temporary/LastTest.log" 2>/dev/null
}

cmd="${1:-run}"
[ $# -gt 0 ] && shift
case "$cmd" in
    run)
        install_missing
        # Only the program: a first start does not wait for the tests.
        build build veltones -DCMAKE_BUILD_TYPE=Release
        # No game named: start the demo, so a new user sees and hears something at once.
        [ $# -eq 0 ] && set -- demo/demo.nes
        exec ./build/veltones "$@"
        ;;
    test)
        install_missing
        build build all -DCMAKE_BUILD_TYPE=Release
        if ! ctest --test-dir build --output-on-failure -j"$(nproc)"; then
            # The failures' output again at the end of the log, where a CI
            # page that shows only the tail still has it.
            show_failed_tests build
            exit 8
        fi
        # Every public test program of ../shared/testroms/MANIFEST.tsv, when
        # that folder is there: the self-judging ones by their own verdict,
        # the picture-only ones by health and expected text.
        ./build/veltones_conformance -j "$(nproc)" --program ./build/veltones
        # The same with the fast line renderer: the verdicts must not change.
        ./build/veltones_conformance -j "$(nproc)" --program ./build/veltones --fast-ppu
        ;;
    *)
        echo "usage: ./build.sh run [game] [options] | ./build.sh test" >&2
        exit 2
        ;;
esac
