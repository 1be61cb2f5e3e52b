#!/usr/bin/env bash
# Fuzzes the catalogue reader for a while.
#   fuzz/run.sh SECONDS [JOBS]
# Installs clang and its runtimes when missing, builds the fuzz target into build-fuzz/
# (clang, libFuzzer, ASan, UBSan), seeds the corpus from the project's catalogues and the
# regression files, and runs JOBS fuzzing processes (default: all cores but three) for
# SECONDS. What crashes, hangs, leaks or allocates without bound is kept in
# build-fuzz/artefactos/; the growing corpus in build-fuzz/corpus/, the log in
# build-fuzz/registros/.
set -euo pipefail
PROJECT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$PROJECT_ROOT/scripts/packages.sh"

if [ $# -lt 1 ] || [ $# -gt 2 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
    echo "Uso: $0 SEGUNDOS [PROCESOS]" >&2
    exit 2
fi
seconds="$1"
jobs="${2:-$(( $(nproc) > 4 ? $(nproc) - 3 : 1 ))}"

build="$PROJECT_ROOT/build-fuzz"
ensure_packages clang libclang-rt-14-dev
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$PROJECT_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
          -DCMAKE_CXX_COMPILER=clang++ \
          -DPRECIOS_FUZZ=ON -DBUILD_TESTING=OFF
fi
cmake --build "$build" --target precios_fuzz_lector --parallel "$(nproc)"

# Seeds: the small catalogues (grande.mdb, 16 MB, is too big to mutate usefully) and
# every regression file, so that a fixed input stays fixed.
corpus="$build/corpus" seeds="$build/semillas" artifacts="$build/artefactos" logs="$build/registros"
mkdir -p "$corpus" "$seeds" "$artifacts" "$logs"
for packed in "$PROJECT_ROOT"/catalogues/*.mdb.gz "$PROJECT_ROOT"/tests/catalogue/mdb/regresiones/*.mdb.gz; do
    [ -e "$packed" ] || continue
    seed="$seeds/$(basename "$(dirname "$packed")")-$(basename "$packed" .gz)"
    [ -f "$seed" ] || gzip -dc "$packed" > "$seed"
done
# Inputs a little longer than the largest seed, so that it can still grow a page.
largest=$(find "$seeds" -type f -printf '%s\n' | sort -n | tail -1)
max_len=$(( ${largest:-4096} + 8192 ))

log="$logs/fuzz-$(date +%Y%m%d-%H%M%S).log"
echo "Registro: $log"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0:handle_abort=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Fork mode: a crashing, hanging or runaway input is saved and the run goes on, so every
# core fuzzes for the whole time; new inputs are merged into the first corpus folder.
cmd=("$build/bin/precios_fuzz_lector"
     -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1
     -max_total_time="$seconds" -max_len="$max_len"
     -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024
     -close_fd_mask=3 -print_final_stats=1
     -artifact_prefix="$artifacts/"
     "$corpus" "$seeds")
echo "${cmd[*]}" | tee "$log"
"${cmd[@]}" 2>&1 | tee -a "$log"
echo "Corpus: $(find "$corpus" -type f | wc -l) ficheros; artefactos: $(find "$artifacts" -type f | wc -l)"
