#!/usr/bin/env bash
# scripts/package.sh: builds the programs and the Debian package (build/*.deb).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh" "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cd "$top/build" && cpack -G DEB
