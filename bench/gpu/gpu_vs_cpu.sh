#!/bin/sh
# Frames per second of the GPU path and of the processor path for the same
# filter: the window is drawn (filter, tone, presentation, read-back free)
# N times with the test pattern, once with the GPU path and once with
# --gpu off, under a virtual X display (Mesa's llvmpipe when no GPU).
# FILTER is a filter number, or all eleven picture settings in quotes
# (for example "7 10 2 8 0 0 6 1 0 120 105", the CRT TV look with glow
# and curvature).
#   bench/gpu/gpu_vs_cpu.sh [FILTER] [FRAMES] [WxH]
# Needs xvfb-run and a built ./build/veltones.
set -eu
cd "$(dirname "$0")/../.."
filter="${1:-3}"
case "$filter" in
*" "*) vfset="$filter" ;;
*) vfset="$filter 0 0 0 0 0 0 0 0 100 100" ;;
esac
frames="${2:-200}"
size="${3:-1024x960}"
program=./build/veltones
[ -x "$program" ] || { echo "build the program first (./build.sh test or ninja -C build veltones)" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
run() {
    SDL_AUDIODRIVER=dummy VELTO_SHOT="$out/shot.ppm" VELTO_SHOT_PATTERN=1 VELTO_SHOT_SIZE="$size" \
        VELTO_SHOT_BENCH="$frames" VELTO_VFSET="$vfset" \
        xvfb-run -a -s '-screen 0 1920x1080x24' "$program" "$@" --test demo/demo.nes 2 2>&1 |
        grep -E "gpu-shot: |GPU path"
}
report() {
    line=$(echo "$1" | grep "gpu-shot: " || true)
    us=$(echo "$line" | sed -n 's/.*: \([0-9]*\) us per frame.*/\1/p')
    [ -n "$us" ] && [ "$us" -gt 0 ] || { echo "$1"; return; }
    echo "$line" | sed 's/^gpu-shot: //'
    echo "  = $((1000000 / us)) frames per second"
}
echo "settings $vfset, $frames frames at $size"
gpu=$(run)
echo "$gpu" | grep "GPU path" || true
report "$gpu"
report "$(run --gpu off)"
