#!/usr/bin/env bash
# scripts/fuzz-smoke.sh BUILD_DIR [SECONDS]: a short run of every fuzz target
# in one clang build tree configured with -DLMF_FUZZ=ON -DLMF_SANITIZE=ON (the
# sanitizer tree of ./test.sh). Each target first replays its corpus (the
# seeds and every input kept under tests/data), then fuzzes for SECONDS
# (default 60); two run at once. Fails when any target finds a crash.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dir=$(cd "$1" && pwd)
seconds=${2:-60}
targets=(archive_fuzzer archive_fuzz_seeds project_fuzzer server_fuzzer
         vbscript_fuzz_parser vbscript_fuzz_interpreter bridge_fuzzer)
cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"

export LMF_FUZZ_NO_BUILD=1 ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
logs=$dir/fuzz/smoke
mkdir -p "$logs"
names=(archive project server vbscript bridge)
pids=()
status=0
wait_one() {
    local i=$1
    if wait "${pids[$i]}"; then
        echo "   ${names[$i]}: $(grep -h -E '^(stat::number_of_executed_units|Done [0-9]+ runs)' "$logs/${names[$i]}.log" | tr '\n' ' ')"
    else
        echo "== Fuzz target ${names[$i]} failed; the end of its log:" >&2
        tail -40 "$logs/${names[$i]}.log" >&2
        status=1
    fi
}
for i in "${!names[@]}"; do
    "$top/scripts/fuzz-${names[$i]}.sh" "$seconds" "$dir" > "$logs/${names[$i]}.log" 2>&1 &
    pids[$i]=$!
    # Two at a time: wait for the one started before the previous.
    if (( i >= 1 )); then
        wait_one $((i - 1))
    fi
done
wait_one $((${#names[@]} - 1))
exit $status
