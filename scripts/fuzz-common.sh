# Sourced by the fuzz scripts. fuzz_setup NAME SECONDS BUILD_DIR [CMAKE_ARGS...]
# sets top, seconds, dir, corpus and artifacts, and configures a clang build
# with libFuzzer, AddressSanitizer and UBSan in BUILD_DIR (default
# build-fuzz-NAME) the first time. LMF_FUZZ_SOURCE_DIR builds another tree.
# fuzz_build TARGET... builds in it, unless LMF_FUZZ_NO_BUILD=1 says the
# caller built every target already (several targets of one tree then run at
# once without two builds in one folder).
fuzz_setup() {
    local name=$1
    top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    seconds=${2:-600}
    dir=${3:-$top/build-fuzz-$name}
    shift 3
    if [ ! -f "$dir/build.ninja" ]; then
        CC=clang CXX=clang++ cmake -S "${LMF_FUZZ_SOURCE_DIR:-$top}" -B "$dir" -G Ninja \
            -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLMF_FUZZ=ON -DLMF_SANITIZE=ON -DLMF_BUILD_BENCH=OFF "$@"
    fi
    corpus=$dir/fuzz/corpus-$name
    artifacts=$dir/fuzz/artifacts-$name
    mkdir -p "$corpus" "$artifacts"
}

fuzz_build() {
    [ "${LMF_FUZZ_NO_BUILD:-0}" = 1 ] || cmake --build "$dir" --target "$@" -j2
}
