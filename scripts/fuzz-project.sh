#!/usr/bin/env bash
# scripts/fuzz-project.sh [SECONDS] [BUILD_DIR]: builds the project reader fuzz
# target with clang, libFuzzer, AddressSanitizer and UBSan, seeds a corpus
# from editor/project/tests/data/fuzz/ and runs it. Crash inputs land in the
# build dir's fuzz/artifacts/; keep them under editor/project/tests/data/fuzz/
# so the regression test replays them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
dir=${2:-$top/build-fuzz-project}

if [ ! -f "$dir/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DLMF_FUZZ=ON -DLMF_SANITIZE=ON -DLMF_BUILD_BENCH=OFF -DLMF_BUILD_TESTS=OFF \
        -DLMF_ONLY='platform/(browser|dialogs)|editor/(core|page|project)'
fi
cmake --build "$dir" --target project_fuzzer -j2

corpus=$dir/fuzz/corpus
artifacts=$dir/fuzz/artifacts
mkdir -p "$corpus" "$artifacts"
cp "$top"/editor/project/tests/data/fuzz/* "$corpus"/

# The readers' own limits stop far larger inputs; 256 KB reaches every path.
ASAN_OPTIONS=detect_leaks=0 "$dir/fuzz/project_fuzzer" "$corpus" -max_total_time="$seconds" -max_len=262144 \
    -rss_limit_mb=2048 -timeout=20 -artifact_prefix="$artifacts/" -print_final_stats=1
