#!/usr/bin/env bash
# scripts/fuzz-bridge.sh [SECONDS] [BUILD_DIR]: builds the page bridge's
# request fuzz target with clang, libFuzzer, AddressSanitizer and UBSan,
# seeds a corpus and runs it. Crash inputs land in the build dir's
# fuzz/artifacts-bridge/; keep them under host/externals/tests/data/ (as
# bridge-*.txt) so the next runs start from them.
set -euo pipefail
. "$(dirname "$0")/fuzz-common.sh"
fuzz_setup bridge "${1:-}" "${2:-}"
fuzz_build bridge_fuzzer

# Seeds: requests separated by 0x1E, one-way ones start with "!"; pieces
# start with 0x02 (more) or 0x04 (last), an id and 0x03.
seed() { printf '%b' "$2" > "$corpus/$1"; }
seed get '{"op":"get","h":0,"n":"Value"}'
seed put '{"op":"put","h":0,"n":"Value","a":[{"$d":0}]}\x1e{"op":"get","h":0,"n":"value"}'
seed child '{"op":"call","h":0,"n":"Child","a":[]}\x1e{"op":"call","h":1,"n":"Echo","a":[[1,"x",null,{"$u":0},{"$h":1}]]}\x1e{"op":"get","h":1,"n":"Value","rel":[1]}'
seed callback '{"op":"call","h":0,"n":"Each","a":[{"$f":1},3]}\x1e{"op":"resume","k":1,"v":2}\x1e{"op":"resume","k":1,"x":"boom"}\x1e{"op":"call","h":0,"n":"Each","a":[{"$f":2},2]}'
seed apply '{"op":"apply","h":0,"a":[1]}\x1e{"op":"get","h":0,"n":"Item"}\x1e{"op":"call","h":0,"n":"Item","a":[3]}'
seed pieces '\x02p1\x03{"op":"call","h":0,\x1e\x02p2\x03{"op":"get",\x1e\x04p1\x03"n":"Echo","a":["long"]}\x1e\x04p2\x03"h":0,"n":"Value"}'
seed oneway '!{"op":"put","h":0,"n":"Value","a":[5]}\x1e!{"op":"call","h":0,"n":"Each","a":[{"$f":1},2]}\x1e!{"op":"resume","k":1,"v":1}'
cp "$top"/host/externals/tests/data/bridge-*.txt "$corpus"/ 2>/dev/null || true

"$dir/fuzz/bridge_fuzzer" "$corpus" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" -print_final_stats=1
