#!/usr/bin/env bash
# scripts/fuzz-archive.sh [SECONDS] [BUILD_DIR]: builds the archive fuzz target
# with clang, libFuzzer, AddressSanitizer and UBSan, seeds a corpus and runs it.
# Crash inputs land in the build dir's fuzz/artifacts/; keep them under
# host/archive/tests/data/ so the regression test replays them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
dir=${2:-$top/build-fuzz-archive}
source_dir=${LMF_FUZZ_SOURCE_DIR:-$top}

if [ ! -f "$dir/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$source_dir" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DLMF_FUZZ=ON -DLMF_SANITIZE=ON -DLMF_BUILD_BENCH=OFF
fi
cmake --build "$dir" --target archive_fuzzer archive_fuzz_seeds -j2

corpus=$dir/fuzz/corpus
artifacts=$dir/fuzz/artifacts
mkdir -p "$corpus" "$artifacts"
"$dir/fuzz/archive_fuzz_seeds" "$corpus"
cp "$top"/host/archive/tests/data/*.bin "$corpus"/ 2>/dev/null || true

"$dir/fuzz/archive_fuzzer" "$corpus" -max_total_time="$seconds" -max_len=70000 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" -print_final_stats=1
