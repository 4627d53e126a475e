#!/usr/bin/env bash
# scripts/fuzz-server.sh [SECONDS] [BUILD_DIR]: builds the content server's
# request fuzz target with clang, libFuzzer, AddressSanitizer and UBSan,
# seeds a corpus and runs it. Crash inputs land in the build dir's
# fuzz/artifacts/; keep them under host/server/tests/data/ so the regression
# test replays them.
set -euo pipefail
. "$(dirname "$0")/fuzz-common.sh"
fuzz_setup server "${1:-}" "${2:-}" "-DLMF_ONLY=host/archive|host/server"
fuzz_build server_fuzzer

# Seeds: each starts with the piece-size byte.
seed() { printf '\x03%b' "$2" > "$corpus/$1"; }
seed get 'GET /resource/ HTTP/1.1\r\nHost: 127.0.0.1:4242\r\n\r\n'
seed logo 'GET /RESOURCE/images/logo.gif HTTP/1.1\r\n\r\n'
seed head 'HEAD /resource/Index.HTML HTTP/1.1\r\n\r\n'
seed script 'GET /script/calc.js?sum&1,2 HTTP/1.1\r\n\r\n'
seed post 'POST /resource/ HTTP/1.1\r\nContent-Length: 10\r\n\r\n0123456789'
seed secret 'GET /resource/ HTTP/1.1\r\nHost: 127.0.0.1:4242\r\nX-Corvalin-Secret: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n\r\n'
cp "$top"/host/server/tests/data/*.bin "$corpus"/ 2>/dev/null || true

"$dir/fuzz/server_fuzzer" "$corpus" -max_total_time="$seconds" -max_len=8192 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/" -print_final_stats=1
