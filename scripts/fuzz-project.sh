#!/usr/bin/env bash
# scripts/fuzz-project.sh [SECONDS] [BUILD_DIR]: builds the project reader fuzz
# target with clang, libFuzzer, AddressSanitizer and UBSan, seeds a corpus
# from editor/project/tests/data/fuzz/ and runs it. Crash inputs land in the
# build dir's fuzz/artifacts/; keep them under editor/project/tests/data/fuzz/
# so the regression test replays them.
set -euo pipefail
. "$(dirname "$0")/fuzz-common.sh"
fuzz_setup project "${1:-}" "${2:-}" -DLMF_BUILD_TESTS=OFF \
    -DLMF_ONLY='platform/(browser|dialogs)|editor/(core|page|project)'
fuzz_build project_fuzzer
cp "$top"/editor/project/tests/data/fuzz/* "$corpus"/

# The readers' own limits stop far larger inputs; 256 KB reaches every path.
ASAN_OPTIONS=detect_leaks=0 "$dir/fuzz/project_fuzzer" "$corpus" -max_total_time="$seconds" -max_len=262144 \
    -rss_limit_mb=2048 -timeout=20 -artifact_prefix="$artifacts/" -print_final_stats=1
