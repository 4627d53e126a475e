#!/usr/bin/env bash
# scripts/build.sh BUILD_DIR [cmake options...]: configure (once) and build.
# LMF_BUILD_TARGET names one target to build instead of everything.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$top" -B "$dir" -G Ninja "$@"
fi
if [ -n "${LMF_BUILD_TARGET:-}" ]; then
    cmake --build "$dir" --parallel "$(nproc)" --target "$LMF_BUILD_TARGET"
else
    cmake --build "$dir" --parallel "$(nproc)"
fi
