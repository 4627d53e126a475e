#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest.
# When time allows, also builds the unit tests under AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them without a display.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
start=$SECONDS
"$top/scripts/install-deps.sh"

export QT_QPA_PLATFORM=offscreen
status=0

"$top/scripts/build.sh" "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
set +e
(cd "$top/build" && ctest --output-on-failure --parallel 2 --timeout 600) 2>&1 | tee "$top/build/ctest-main.log"
main_status=${PIPESTATUS[0]}
set -e
(( main_status == 0 )) || status=$main_status

# The sanitizer pass runs only when the main pass left enough of the 45
# minutes a whole run may take (its build alone takes about 20 on 2 cores).
budget=${LMF_SANITIZER_BUDGET_SECONDS:-1200}
if [ "${LMF_SKIP_SANITIZERS:-0}" != 1 ] && (( SECONDS - start < budget )); then
    echo "== Unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
    LMF_BUILD_TARGET=lmf_unit_tests "$top/scripts/build.sh" "$top/build-asan" \
        -DCMAKE_BUILD_TYPE=Debug -DLMF_SANITIZE=ON -DLMF_BUILD_BENCH=OFF
    (cd "$top/build-asan" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --output-on-failure --parallel 2 -L unit --timeout 600) || status=$?
else
    echo "== Sanitizer pass skipped: $((SECONDS - start)) s used of a ${budget} s budget"
fi

# The main pass's summary closes the run, as CI reads the last lines.
echo "== Summary of the main pass"
grep -E 'tests passed|tests failed|Total Test time' "$top/build/ctest-main.log" || true
exit $status
