#!/usr/bin/env bash
# Fuzzes the catalogue reader, and the window's side of the reader's channel, for a while.
#   fuzz/run.sh SECONDS [JOBS] [lector|respuestas]
# Installs clang and its runtimes when missing, builds the fuzz targets into build-fuzz/
# (clang, libFuzzer, ASan, UBSan), seeds each target's corpus and runs JOBS fuzzing
# processes (default: all cores but three) for SECONDS on the target named, or on both
# one after the other:
#   lector      precios_fuzz_lector: every input is a catalogue file, read in process;
#               seeds are the project's catalogues and the reader's regression files.
#   respuestas  precios_fuzz_respuestas: every input is what the reader process says to
#               the window; seeds are recorded from the real reader on the catalogues,
#               with the window's regression inputs.
# What crashes, hangs, leaks or allocates past the target's limit is kept in
# build-fuzz/TARGET/artefactos/; the growing corpus in build-fuzz/TARGET/corpus/, the
# logs in build-fuzz/registros/.
set -euo pipefail
PROJECT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$PROJECT_ROOT/scripts/packages.sh"

if [ $# -lt 1 ] || [ $# -gt 3 ] || ! [[ "$1" =~ ^[0-9]+$ ]] \
   || { [ $# -ge 2 ] && ! [[ "$2" =~ ^[0-9]+$ ]]; } \
   || { [ $# -eq 3 ] && [ "$3" != lector ] && [ "$3" != respuestas ]; }; then
    echo "Uso: $0 SEGUNDOS [PROCESOS] [lector|respuestas]" >&2
    exit 2
fi
seconds="$1"
jobs="${2:-$(( $(nproc) > 4 ? $(nproc) - 3 : 1 ))}"
targets=(lector respuestas)
[ $# -eq 3 ] && targets=("$3")

build="$PROJECT_ROOT/build-fuzz"
ensure_packages clang libclang-rt-14-dev
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$PROJECT_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_CXX_COMPILER=clang++ \
          -DPRECIOS_FUZZ=ON -DBUILD_TESTING=OFF
fi
build_targets=()
for target in "${targets[@]}"; do
    build_targets+=("precios_fuzz_$target")
    # The answers' seeds come from the real reader.
    [ "$target" = respuestas ] && build_targets+=(precios_semillas_respuestas precios-lector)
done
cmake --build "$build" --target "${build_targets[@]}" --parallel "$(nproc)"

# The project's catalogues, unpacked once (grande.mdb, 16 MB, is too big to mutate
# usefully, and its answers too).
catalogues="$build/catalogos"
mkdir -p "$catalogues" "$build/registros"
for packed in "$PROJECT_ROOT"/catalogues/*.mdb.gz; do
    unpacked="$catalogues/$(basename "$packed" .gz)"
    [ -f "$unpacked" ] || gzip -dc "$packed" > "$unpacked"
done

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0:handle_abort=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

for target in "${targets[@]}"; do
    corpus="$build/$target/corpus" seeds="$build/$target/semillas" artifacts="$build/$target/artefactos"
    mkdir -p "$corpus" "$seeds" "$artifacts"
    case "$target" in
        lector)
            # The catalogues and every regression file, so that a fixed input stays fixed.
            cp -n "$catalogues"/*.mdb "$seeds"/
            for packed in "$PROJECT_ROOT"/tests/catalogue/mdb/regresiones/*.mdb.gz; do
                [ -e "$packed" ] || continue
                seed="$seeds/regresiones-$(basename "$packed" .gz)"
                [ -f "$seed" ] || gzip -dc "$packed" > "$seed"
            done
            # Inputs a little longer than the largest seed, so that it can still grow a page.
            largest=$(find "$seeds" -type f -printf '%s\n' | sort -n | tail -1)
            max_len=$(( ${largest:-4096} + 8192 ))
            # libmdb may allocate a great deal on a damaged file; the reader process it runs in
            # has 1 GiB.
            malloc_limit=1024
            ;;
        respuestas)
            # The real reader's answers to the loader, as recorded, and the same rows one a
            # batch; and the regression inputs.
            "$build/bin/precios_semillas_respuestas" "$build/bin/precios-lector" "$seeds" "$catalogues"/*.mdb
            cp "$PROJECT_ROOT"/tests/catalogue/proceso/respuestas/* "$seeds"/ 2>/dev/null || true
            # Room for a few answers of the largest a batch may be.
            max_len=$(( 1 << 20 ))
            # The window holds one answer at a time, of a few tens of megabytes at most
            # decoded: far below this, whatever the reader says.
            malloc_limit=256
            ;;
    esac

    log="$build/registros/$target-$(date +%Y%m%d-%H%M%S).log"
    echo "Registro: $log"
    # Fork mode: a crashing, hanging or runaway input is saved and the run goes on, so every
    # core fuzzes for the whole time; new inputs are merged into the first corpus folder.
    cmd=("$build/bin/precios_fuzz_$target"
         -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1
         -max_total_time="$seconds" -max_len="$max_len"
         -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb="$malloc_limit"
         -close_fd_mask=3 -print_final_stats=1
         -artifact_prefix="$artifacts/"
         "$corpus" "$seeds")
    echo "${cmd[*]}" | tee "$log"
    "${cmd[@]}" 2>&1 | tee -a "$log"
    echo "$target: corpus $(find "$corpus" -type f | wc -l) ficheros; artefactos: $(find "$artifacts" -type f | wc -l)"
done
