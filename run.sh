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
    program=${1:-$bin/demo_app}
    if [ ! -x "$program" ]; then
        echo "No packaged program at $program" >&2
        exit 2
    fi
    exec "$program"
fi
exec "$bin/lmf_template_editor" "$@"
