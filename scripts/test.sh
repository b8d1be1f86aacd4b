#!/usr/bin/env bash
# Installs what is missing, builds the project twice (normal, and with AddressSanitizer +
# UndefinedBehaviorSanitizer, which also makes the fuzz targets) and runs every test in both builds,
# then runs every fuzz target of fuzz/ briefly. The concurrency tests (test
# suites whose name ends in "Concurrency") also run under ThreadSanitizer, in a build of only them and
# the programs they start. Every source (the product, tests, benchmarks and fuzz targets) is also
# checked with g++, one source at a time (scripts/syntax-check.sh). Exits non-zero when any build, check or test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
export QT_QPA_PLATFORM=offscreen

total_passed=0
total_failed=0
log=$(mktemp)
trap 'rm -f "${log}" "${log}.waits"' EXIT

# Adds the counts of the ctest output in the file $1 to the totals.
count_ctest() {
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1 || true)
  if [ -n "${line}" ]; then
    local failed total
    failed=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"${line}")
    total=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"${line}")
    total_passed=$((total_passed + total - failed))
    total_failed=$((total_failed + failed))
  fi
}

# Runs ctest with the given arguments over the entries labelled "waits" (cases that mostly wait on
# a slow, late or silent simulated controller; tests/CMakeLists.txt), four times as many at a time as
# there are cores, and at the same time over the others, as many at a time as there are cores; $1
# ("error" or "ignore") is what finding none of the others is. Echoes the others' output as it
# comes, then the waiting entries', and adds both counts to the totals.
run_ctest() {
  local no_tests=$1; shift
  local status=0 waits_status=0
  local waits_log="${log}.waits"
  ctest "$@" -L waits -j $((jobs * 4)) --no-tests=ignore >"${waits_log}" 2>&1 &
  local waits=$!
  ctest "$@" -LE waits -j "${jobs}" --no-tests="${no_tests}" 2>&1 | tee "${log}" || status=$?
  wait "${waits}" || waits_status=$?
  echo "==> the waiting entries"
  cat "${waits_log}"
  count_ctest "${log}"
  count_ctest "${waits_log}"
  rm -f "${waits_log}"
  [ "${status}" -eq 0 ] && [ "${waits_status}" -eq 0 ]
}

# Builds one configuration (only target and what it needs when one is given, else everything) and
# runs its tests (only those matching filter when one is given). Every build compiles with clang (well
# below gcc's compile time for the same flags, above all with the sanitizers) and as a unity build
# (VS_UNITY_BUILD: each target's sources merged in batches).
# Called in a `||` list, where `set -e` does not apply, so every step checks its own status.
build_and_test() {
  local dir=$1; shift
  local target=$1; shift
  local filter=$1; shift
  echo "==> build ${dir}"
  cmake -S . -B "${dir}" -G Ninja -DVS_BUILD_TESTS=ON -DVS_BUILD_BENCH=OFF -DVS_LINE_TABLES_ONLY=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVS_UNITY_BUILD=ON "$@" >/dev/null || return 1
  cmake --build "${dir}" -j "${jobs}" ${target:+--target "${target}"} || return 1
  echo "==> test ${dir}"
  if [ -n "${filter}" ]; then
    run_ctest ignore --test-dir "${dir}" -R "${filter}"
  else
    run_ctest error --test-dir "${dir}"
  fi
}

# Every build runs even when an earlier one failed, so the closing line counts them all.
status=0
build_and_test build/release "" "" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVS_BUILD_BENCH=ON || status=1
# The sanitizer build also makes the fuzz targets, its code instrumented for them (coverage only;
# the tests run as they would without it), so they need no build of their own.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  build_and_test build/asan "" "" -DCMAKE_BUILD_TYPE=Debug -DVS_SANITIZE=ON \
  -DVS_FUZZ=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link || status=1
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${PWD}/tests/tsan.supp \
  build_and_test build/tsan concurrency-tests Concurrency -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVS_TSAN=ON || status=1
# Every source (the product, tests/, bench/, fuzz/) with g++ -fsyntax-only, one at a time, no unity
# batch, no precompiled header (scripts/syntax-check.sh): one test in the closing line.
syntax_out=$(mktemp)
SYNTAX_JOBS=${jobs} bash scripts/syntax-check.sh build/syntax 2>&1 | tee "${syntax_out}" || status=1
if grep -qE '^syntax-check: [1-9][0-9]* sources, 0 failed$' "${syntax_out}"; then
  total_passed=$((total_passed + 1))
else
  total_failed=$((total_failed + 1))
fi
rm -f "${syntax_out}"
# The fuzz targets (fuzz/, clang, from the sanitizer build): each over its seed corpus and for a
# short time; each target counts as one test in the closing line, a failed fuzz build as one failure.
fuzz_out=$(mktemp)
FUZZ_BUILD_DIR=build/asan FUZZ_BUILD_JOBS=${jobs} FUZZ_RUN_JOBS=${jobs} bash scripts/fuzz.sh 15 2>&1 | tee "${fuzz_out}" || status=1
fuzz_line=$(grep -E '^fuzz: [0-9]+ passed, [0-9]+ failed$' "${fuzz_out}" | tail -n 1 || true)
if [ -n "${fuzz_line}" ]; then
  total_passed=$((total_passed + $(sed -E 's/^fuzz: ([0-9]+) passed.*/\1/' <<<"${fuzz_line}")))
  total_failed=$((total_failed + $(sed -E 's/.* ([0-9]+) failed$/\1/' <<<"${fuzz_line}")))
else
  total_failed=$((total_failed + 1))
fi
rm -f "${fuzz_out}"
if [ "${status}" -eq 0 ]; then
  echo "All builds and tests passed."
else
  echo "Some builds or tests FAILED (see above)."
fi
echo "${total_passed} passed, ${total_failed} failed"
exit "${status}"
