#!/usr/bin/env bash
# ./run.sh               builds and starts the template editor on its default project
# ./run.sh host [PROGRAM] starts a packaged application (the demo when none is named)
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
bin="$top/build/bin"
if [ "${1:-}" = "host" ]; then
    shift
    if [ -n "${1:-}" ]; then
        program=$1
    else
        # The demo, packed onto the host just built, served through the
        # private scheme (serving mode 0).
        program=$bin/demo_app
        "$bin/corvalin_pack" pack "$top/resources/demo_app" --start index.htm --mode 0 \
            --host "$bin/corvalin_host" -o "$program" --quiet
    fi
    if [ ! -x "$program" ]; then
        echo "No packaged program at $program" >&2
        exit 2
    fi
    exec "$program"
fi
exec "$bin/lmf_template_editor" "$@"
