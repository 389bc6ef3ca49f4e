#!/usr/bin/env bash
# Set-up, build, run and test in one place. Every command first installs the
# Debian packages that are missing, so a fresh Debian 12 machine needs nothing else.
#   bash scripts/dev.sh console [args]   build (Release) and start the teacher console
#   bash scripts/dev.sh kv [args]        build (Release) and start the console in its Kv mode
#   bash scripts/dev.sh editor [args]    build (Release) and start the configuration editor
#   bash scripts/dev.sh test             build under ASan+UBSan and run every test, then the
#                                        ThreadSanitizer run of the net and thread tests, the fuzz
#                                        targets and a Release build of everything with warnings as
#                                        errors; a summary of every stage closes the run
#   bash scripts/dev.sh bench            build (Release) and run the benchmarks
#   bash scripts/dev.sh soak [N]         build the ThreadSanitizer and ASan+UBSan trees as test
#                                        does, run N times (default 10) the net and thread tests
#                                        under ThreadSanitizer and every test under ASan+UBSan,
#                                        with three times as many jobs as cores, and say per test
#                                        how often it failed
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
jobs=$(nproc)

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libpugixml-dev zlib1g-dev libjpeg62-turbo-dev libcurl4-openssl-dev
  # Qt's own German texts (the file dialogs' columns, buttons and questions).
  qt6-translations-l10n
  # The tests' own hostile store speaks TLS through OpenSSL.
  libssl-dev
  # The system's certificate store, which libcurl only recommends: without
  # it a server that the store does not know fails as a set-up error, not
  # as an untrusted certificate, and the store tests look for the latter.
  ca-certificates
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-dejavu-core
  unzip zip 7zip libxml2-utils python3 iproute2
  # The Latin-1 locale that a test of the locale-free case folding sets.
  locales
  # The store tests start their own Apache: apache2-bin holds the server and
  # its modules without the system service that apache2 would start on port 80.
  apache2-bin apache2-utils openssl
  # The window tests (label x11) start an X server of their own with a
  # window manager that draws frames, and read it as a screen capture does.
  xvfb openbox libxcb1-dev
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The tests expect every locale they set to exist: a test skipped for want of
# one would count against the run.
ensure_test_locale() {
  [ "$(LC_ALL=de_DE.ISO-8859-1 locale charmap 2>/dev/null)" = ISO-8859-1 ] && return 0
  echo "Generating the locale de_DE.ISO-8859-1"
  local entry='de_DE ISO-8859-1'
  as_root touch /etc/locale.gen
  grep -qx "$entry" /etc/locale.gen || echo "$entry" | as_root tee -a /etc/locale.gen >/dev/null
  as_root locale-gen --keep-existing >/dev/null
}

# Sanitizer and fuzz builds: -O1 keeps the sanitizers' reports exact and
# compiles much faster than -O2; line tables are enough for their stacks.
checked=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1")

configure_build() { # dir, cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -Wno-dev "$@" >/dev/null && cmake --build "$dir" -j "$jobs"
}

build_release() {
  configure_build build/release -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=ON
}

# The programs live in the build tree's program folder; OrvKv is a link
# there, which -x follows.
run_program() { # name, args...
  local name=$1; shift
  build_release
  local exe=build/release/bin/$name
  if [ ! -x "$exe" ]; then
    echo "$name is not built yet: its sources do not exist in this tree." >&2
    exit 1
  fi
  exec "$exe" "$@"
}

# The test run goes in stages. run_stage prints a banner as its stage
# starts and keeps, for the closing summary, the stage's result and time and
# what it ran: the stage says that in stage_note (one line or more). Another
# stage is one more call of run_stage.
rule=$(printf '=%.0s' {1..78})
summary=()
stage_note=""
run_stage() { # title, command and its arguments...
  local title=$1; shift
  printf '\n%s\n== %s\n%s\n' "$rule" "$title" "$rule"
  stage_note=""
  local start=$SECONDS result=passed
  "$@" || result=FAILED
  summary+=("$(printf '%-6s %5ds  %s' "$result" $((SECONDS - start)) "$title")")
  [ -z "$stage_note" ] || summary+=("$(sed 's/^/               /' <<<"$stage_note")")
  [ "$result" = passed ]
}

print_summary() {
  printf '\n%s\n== Summary: result, seconds, stage\n%s\n' "$rule" "$rule"
  printf '%s\n' "${summary[@]}"
}

# Runs CTest in a build tree and sums up what ran: passed, failed, and
# skipped with each skip's reason. A skip fails the stage: this machine was
# prepared for every test.
run_ctest() { # build dir, ctest args...
  local dir=$1; shift
  local results rc=0
  results="$(cd "$dir" && pwd)/ctest-results.xml" || return 1
  rm -f "$results"
  # Skipped tests count as passed for CTest, whose output it keeps short;
  # their reason must survive in the results.
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure --test-output-size-passed 16384 \
    --output-junit "$results" "$@" || rc=1
  stage_note=$(python3 scripts/test_summary.py "$results") || rc=1
  printf '%s\n' "$stage_note"
  return $rc
}

asan_build() {
  configure_build build/asan "${checked[@]}" -DORV_SANITIZE=address,undefined
}

has_tsan_tests() {
  ctest --test-dir build/asan -N -L 'net|threads' 2>/dev/null | grep -q 'Total Tests: [1-9]'
}

tsan_build() {
  configure_build build/tsan "${checked[@]}" -DORV_SANITIZE=thread "-DORV_TEST_LABELS=net;threads"
}

tsan_tests() {
  tsan_build && run_ctest build/tsan
}

run_fuzzers() {
  CC=clang CXX=clang++ configure_build build/fuzz "${checked[@]}" -DORV_FUZZ=ON || return 1
  local seconds=${ORV_FUZZ_SECONDS:-20}
  local pids=() names=() failed=0 runs total=0 lines=()
  for exe in build/fuzz/tests/fuzz/fuzz_*; do
    [ -x "$exe" ] || continue
    local name=${exe##*/fuzz_}
    local work
    work=$(mktemp -d)
    # Seeds are copied so that the run never rewrites the repository's corpus.
    [ -d "tests/fuzz/corpus/$name" ] && cp -r "tests/fuzz/corpus/$name/." "$work/"
    "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="build/fuzz/crash-$name-" "$work" >"build/fuzz/$name.log" 2>&1 &
    pids+=($!); names+=("$name")
  done
  for i in "${!pids[@]}"; do
    local name=${names[$i]} ok=1
    wait "${pids[$i]}" || ok=0
    runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/$name.log" | grep -o '[0-9]*$' || true)
    total=$((total + ${runs:-0}))
    if [ $ok -eq 1 ]; then
      lines+=("$name: ${runs:-0} runs, clean")
    else
      lines+=("$name: ${runs:-0} runs, FAILED (build/fuzz/$name.log)"); failed=$((failed + 1))
      tail -n 40 "build/fuzz/$name.log"
    fi
    echo "fuzz ${lines[-1]}"
  done
  [ ${#names[@]} -gt 0 ] || { lines+=("no fuzz target was built"); failed=1; }
  stage_note=$(printf '%d targets for %d s each, %d runs in all, %d failed\n' ${#names[@]} "$seconds" "$total" "$failed"
    printf '  %s\n' "${lines[@]}")
  [ $failed -eq 0 ]
}

# The Release flags make the compiler warn where the checked builds do not;
# the tests are built here too, so that no warning hides in them, and the
# benchmarks, so that they keep compiling. Built only: the checked trees run
# the tests.
release_build() {
  configure_build build/release-tests -DCMAKE_BUILD_TYPE=Release -DORV_BUILD_TESTS=ON -DORV_BUILD_BENCH=ON \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON || return 1
  stage_note="programs, tests and benchmarks built without a warning"
}

sanitizer_options() {
  export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$top/tests/tsan.supp"
}

run_tests() {
  sanitizer_options
  ensure_test_locale
  local status=0

  if run_stage "ASan/UBSan build" asan_build; then
    run_stage "Tests under ASan/UBSan" run_ctest build/asan --no-tests=error || status=1
    if has_tsan_tests; then
      run_stage "ThreadSanitizer: build, net and threads tests" tsan_tests || status=1
    fi
  else
    status=1
  fi
  run_stage "Fuzz targets, ${ORV_FUZZ_SECONDS:-20} s each" run_fuzzers || status=1
  run_stage "Release build with tests and benchmarks, warnings as errors" release_build || status=1

  print_summary
  if [ $status -eq 0 ]; then echo "Every stage passed."; else echo "Some stage FAILED: see its lines above."; fi
  return $status
}

# A test that fails once in twenty runs is a fault: the soak runs the tests
# many times, under load (three times as many jobs as cores), so that such
# a fault shows. Every round of a tree writes its own results; the summary
# counts, per test, the rounds it failed in.
soak_tree() { # title, build dir, rounds, ctest arguments that choose the tests...
  local title=$1 dir=$2 rounds=$3 files=()
  shift 3
  rm -rf "$dir/soak" && mkdir -p "$dir/soak"
  for ((round = 1; round <= rounds; round++)); do
    local results
    results="$(cd "$dir" && pwd)/soak/round-$round.xml"
    ctest --test-dir "$dir" "$@" -j $((3 * jobs)) --output-on-failure \
      --output-junit "$results" >"$dir/soak/round-$round.log" 2>&1 || true
    files+=("$results")
    echo "$title, round $round of $rounds: $(python3 scripts/test_summary.py "$results" | head -n 1)"
  done
  stage_note=$(python3 scripts/soak_summary.py "$title" "$rounds" "${files[@]}")
  local rc=$?
  printf '%s\n' "$stage_note"
  [ $rc -ne 0 ] && echo "The output of each round: $dir/soak/round-*.log"
  return $rc
}

run_soak() { # rounds
  local rounds=${1:-10}
  if ! [[ $rounds =~ ^[1-9][0-9]*$ ]]; then
    echo "soak: the number of rounds must be a whole number from 1 up, not '$rounds'" >&2
    return 2
  fi
  sanitizer_options
  ensure_test_locale
  local status=0
  run_stage "ThreadSanitizer build" tsan_build || status=1
  run_stage "ASan/UBSan build" asan_build || status=1
  if [ $status -eq 0 ]; then
    run_stage "ThreadSanitizer: net and threads tests, $rounds rounds" \
      soak_tree ThreadSanitizer build/tsan "$rounds" -L 'net|threads' || status=1
    run_stage "ASan/UBSan: every test, $rounds rounds" soak_tree ASan/UBSan build/asan "$rounds" || status=1
  fi
  print_summary
  if [ $status -eq 0 ]; then echo "Every round of every stage passed."; else echo "Some stage FAILED: see its lines above."; fi
  return $status
}

install_missing
case "${1:-}" in
  console) shift; run_program OrvVandelL "$@" ;;
  kv) shift; run_program OrvKv "$@" ;;
  editor) shift; run_program OrvVandelK "$@" ;;
  test) run_tests ;;
  soak) shift; run_soak "$@" ;;
  bench)
    build_release
    # One benchmark that fails does not keep the others from running; the
    # command fails at the end and names it.
    failed=()
    for b in build/release/bench/*_bench; do
      [ -x "$b" ] || continue
      "$b" || failed+=("${b##*/}")
    done
    [ ${#failed[@]} -eq 0 ] || { echo "Benchmarks FAILED: ${failed[*]}" >&2; exit 1; } ;;
  *) sed -n '2,16p' "$0"; exit 2 ;;
esac
