#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest, then
# builds the unit tests with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs them without a display, and gives every
# fuzz target a short run.
#
# Under CI (the CI variable set, as .ci/run does) warnings are errors, a test
# whose outside tool is missing fails instead of skipping, and no pass may be
# left out.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
start=$SECONDS
ci=0
case "${CI:-}" in ""|0|false) ;; *) ci=1 ;; esac
"$top/scripts/install-deps.sh"

export QT_QPA_PLATFORM=offscreen
status=0
werror=OFF
(( ci )) && werror=ON
timings=()

pass_start=$SECONDS
"$top/scripts/build.sh" "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLMF_WERROR=$werror
set +e
(cd "$top/build" && ctest --output-on-failure --parallel 2 --timeout 600) 2>&1 | tee "$top/build/ctest-main.log"
main_status=${PIPESTATUS[0]}
set -e
(( main_status == 0 )) || status=$main_status
timings+=("main pass (build and every test): $((SECONDS - pass_start)) s")

if [ "${LMF_SKIP_SANITIZERS:-0}" = 1 ]; then
    if (( ci )); then
        echo "== ERROR: LMF_SKIP_SANITIZERS=1 under CI: the sanitizer and fuzz passes may not be left out" >&2
        status=1
    else
        echo "== Sanitizer and fuzz passes left out (LMF_SKIP_SANITIZERS=1)"
    fi
else
    # clang builds this tree, so the code is checked by a second compiler too,
    # and its fuzz targets come from the same objects.
    pass_start=$SECONDS
    echo "== Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer (clang)"
    CC=clang CXX=clang++ LMF_BUILD_TARGET=lmf_unit_tests "$top/scripts/build.sh" "$top/build-sanitize" \
        -DCMAKE_BUILD_TYPE=Debug -DLMF_SANITIZE=ON -DLMF_FUZZ=ON -DLMF_BUILD_BENCH=OFF -DLMF_WERROR=$werror
    # Instrumented frames are several times larger, so the JavaScript engine's
    # call depth is cut to what a thread's 8 MB stack holds in this build, as
    # the engine's own sanitizer builds do.
    (cd "$top/build-sanitize" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 QV4_MAX_CALL_DEPTH=400 \
        ctest --output-on-failure --parallel 2 -L unit --timeout 600) || status=$?
    timings+=("sanitizer pass (clang): $((SECONDS - pass_start)) s")

    pass_start=$SECONDS
    echo "== Fuzz targets: their corpora, then ${LMF_FUZZ_SECONDS:-60} s each"
    "$top/scripts/fuzz-smoke.sh" "$top/build-sanitize" "${LMF_FUZZ_SECONDS:-60}" || status=1
    timings+=("fuzz smoke: $((SECONDS - pass_start)) s")
fi

# The main pass's summary closes the run, as CI reads the last lines.
echo "== Time per pass"
printf '   %s\n' "${timings[@]}" "whole run: $((SECONDS - start)) s"
echo "== Summary of the main pass"
grep -E 'tests passed|tests failed|Total Test time' "$top/build/ctest-main.log" || true
exit $status
