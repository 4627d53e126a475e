#!/usr/bin/env bash
# scripts/fuzz-archive.sh [SECONDS] [BUILD_DIR]: builds the archive fuzz target
# with clang, libFuzzer, AddressSanitizer and UBSan, seeds a corpus and runs it.
# Crash inputs land in the build dir's fuzz/artifacts/; keep them under
# host/archive/tests/data/ so the regression test replays them.
set -euo pipefail
. "$(dirname "$0")/fuzz-common.sh"
fuzz_setup archive "${1:-}" "${2:-}"
fuzz_build archive_fuzzer archive_fuzz_seeds
"$dir/fuzz/archive_fuzz_seeds" "$corpus"
cp "$top"/host/archive/tests/data/*.bin "$corpus"/ 2>/dev/null || true

"$dir/fuzz/archive_fuzzer" "$corpus" -max_total_time="$seconds" -max_len=70000 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" -print_final_stats=1
