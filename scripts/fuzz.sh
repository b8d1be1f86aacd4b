#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# in build/fuzz, optimised (or in FUZZ_BUILD_DIR, see below), then runs every target over its seed
# corpus and for SECONDS more (default 60). A finding stops that target and is kept in
# <build>/findings/<target>/; the script then exits non-zero. New inputs that the runs find go to
# <build>/corpus/<target>/, never into the repository.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=true

# FUZZ_BUILD_DIR names a build already configured with VS_FUZZ=ON, the sanitizers and
# -fsanitize=fuzzer-no-link (the test command's sanitizer build); it is used as it is.
dir=${FUZZ_BUILD_DIR:-build/fuzz}
if [ -z "${FUZZ_BUILD_DIR:-}" ]; then
  cmake -S . -B "${dir}" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" -DVS_SANITIZE=ON -DVS_FUZZ=ON -DVS_LINE_TABLES_ONLY=ON -DVS_UNITY_BUILD=ON \
    -DVS_BUILD_TESTS=OFF -DVS_BUILD_BENCH=OFF -DVS_BUILD_LOGVIEWER=OFF >/dev/null
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(envelopes request_body registry record_engine xml_document setup_file ipc_frame log_excerpt gateway_request
    log_store_load)
fi
cmake --build "${dir}" -j "${FUZZ_BUILD_JOBS:-3}" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Runs one target over its corpus and for SECONDS more, its output in build/fuzz/fuzz_<target>.log.
run_target() {
  local target=$1
  local work="${dir}/corpus/${target}" findings="${dir}/findings/${target}"
  mkdir -p "${work}" "${findings}"
  "${dir}/fuzz/fuzz_${target}" -max_total_time="${seconds}" -max_len=8192 -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="${findings}/" "${work}" "fuzz/corpus/${target}" \
    >"${dir}/fuzz_${target}.log" 2>&1
}
# FUZZ_RUN_JOBS targets run side by side (1 unless set), each for its full time on a core of its
# own; the results are reported in the targets' order.
run_jobs=${FUZZ_RUN_JOBS:-1}
passed=0
failed=0
for ((first = 0; first < ${#targets[@]}; first += run_jobs)); do
  batch=("${targets[@]:first:run_jobs}")
  pids=()
  for target in "${batch[@]}"; do
    echo "==> fuzz_${target}: its corpus, then ${seconds} s"
    run_target "${target}" &
    pids+=($!)
  done
  for i in "${!batch[@]}"; do
    target=${batch[$i]}
    if wait "${pids[$i]}"; then
      passed=$((passed + 1))
      grep -E '^stat::number_of_executed_units' "${dir}/fuzz_${target}.log" || true
    else
      failed=$((failed + 1))
      echo "fuzz_${target} FAILED (input kept in ${dir}/findings/${target}/):"
      tail -n 40 "${dir}/fuzz_${target}.log"
    fi
  done
done
echo "fuzz: ${passed} passed, ${failed} failed"
[ "${failed}" -eq 0 ]
