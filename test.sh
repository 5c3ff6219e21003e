#!/usr/bin/env bash
# Installs what is missing, builds Vorantix and runs every test: once as a normal
# build, once under AddressSanitizer and UndefinedBehaviorSanitizer; then the
# concurrency tests of the data layer, the text reader and the converter under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps

jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
trap 'rm -rf "$runtime"' EXIT

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORANTIX_BUILD_BENCH=OFF "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

# The normal and the sanitized build carry the test publisher key, as a release
# carries the real one: the configure checks it, and the self-update's test through
# the built-in key runs (update/tst_builtinkey). The test update/keycheck shows that a
# wrong key stops the configure.
update_key=$(tr -d '[:space:]' < tests/update/data/update_test.pub)

echo "== build and test =="
# The normal tree also builds the benchmark, so that a change of the code it calls
# cannot leave it broken unseen (it is built, not run).
run_suite build-test -DVORANTIX_BUILD_BENCH=ON -DVORANTIX_UPDATE_PUBLIC_KEY="$update_key"

echo "== build and test with AddressSanitizer and UndefinedBehaviorSanitizer =="
# Leaks count as failures. The slow unwinder gives whole stacks through the toolkit's
# libraries (built without frame pointers), so that the suppressions, which name
# only the toolkit's own start-up allocations by library, match where they should.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
run_suite build-sanitize -DVORANTIX_SANITIZE=ON -DVORANTIX_UPDATE_PUBLIC_KEY="$update_key"

echo "== concurrency tests with ThreadSanitizer =="
unset ASAN_OPTIONS UBSAN_OPTIONS
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ignore_noninstrumented_modules=1 suppressions=$PWD/tests/tsan.supp"
run_suite build-tsan -DVORANTIX_SANITIZE=thread
