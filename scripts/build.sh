#!/usr/bin/env bash
# scripts/build.sh BUILD_DIR [cmake options...]: configure (once) and build.
# LMF_BUILD_TARGET names one target to build instead of everything.
# ccache, when installed, keeps objects between build trees and runs, so the
# sanitizer tree and later runs rebuild only what changed.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; shift
if [ ! -f "$dir/build.ninja" ]; then
    launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$top" -B "$dir" -G Ninja "${launcher[@]}" "$@"
fi
# Paths under the source tree are hashed relative to it, so two clones share
# the cache.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$top}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
if [ -n "${LMF_BUILD_TARGET:-}" ]; then
    cmake --build "$dir" --parallel "$(nproc)" --target "$LMF_BUILD_TARGET"
else
    cmake --build "$dir" --parallel "$(nproc)"
fi
