#!/usr/bin/env bash
# scripts/fuzz-vbscript.sh [SECONDS] [BUILD_DIR]: builds the VBScript fuzz
# targets with clang, libFuzzer, AddressSanitizer and UBSan, seeds them with
# the interpreter's test scripts and runs the parser target, then the
# parse-and-run target, SECONDS each. Crash inputs land in the build dir's
# fuzz/artifacts-vbscript/; keep them as scripts under
# platform/vbscript/tests/ with their expected result.
set -euo pipefail
. "$(dirname "$0")/fuzz-common.sh"
fuzz_setup vbscript "${1:-}" "${2:-}" -DLMF_BUILD_TESTS=OFF -DLMF_ONLY='platform/(automation|script|scriptingruntime|vbscript)'
fuzz_build vbscript_fuzz_parser vbscript_fuzz_interpreter
cp "$top"/platform/vbscript/tests/scripts/*.vbs "$corpus"/
mkdir -p "$corpus-run"
cp "$top"/platform/vbscript/tests/scripts/*.vbs "$corpus-run"/

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
"$dir/fuzz/vbscript_fuzz_parser" "$corpus" -max_total_time="$seconds" -max_len=16384 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/parser-" -print_final_stats=1
"$dir/fuzz/vbscript_fuzz_interpreter" "$corpus-run" -max_total_time="$seconds" -max_len=16384 -rss_limit_mb=4096 \
    -timeout=20 -artifact_prefix="$artifacts/run-" -print_final_stats=1
