#!/usr/bin/env bash
# Set-up, build, run and test in one place. Every command first installs the
# Debian packages that are missing, so a fresh Debian 12 machine needs nothing else.
#   bash scripts/dev.sh console [args]   build (Release) and start the teacher console
#   bash scripts/dev.sh kv [args]        build (Release) and start the console in its Kv mode
#   bash scripts/dev.sh editor [args]    build (Release) and start the configuration editor
#   bash scripts/dev.sh test             build under ASan+UBSan, run every test, the
#                                        ThreadSanitizer run of the net and thread tests and the fuzz targets
#   bash scripts/dev.sh bench            build (Release) and run the benchmarks
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
jobs=$(nproc)

packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev libpugixml-dev zlib1g-dev libjpeg62-turbo-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  fonts-dejavu-core
  unzip zip 7zip libxml2-utils python3 iproute2
  # The store tests start their own Apache: apache2-bin holds the server and
  # its modules without the system service that apache2 would start on port 80.
  apache2-bin apache2-utils openssl
  # The window tests (label x11) start an X server of their own with a
  # window manager that draws frames.
  xvfb openbox
)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Sanitizer and fuzz builds: -O1 keeps the sanitizers' reports exact and
# compiles much faster than -O2; line tables are enough for their stacks.
checked=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" "-DCMAKE_C_FLAGS_DEBUG=-O1 -g1")

configure_build() { # dir, cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -Wno-dev "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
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

run_fuzzers() {
  CC=clang CXX=clang++ configure_build build/fuzz "${checked[@]}" -DORV_FUZZ=ON
  local seconds=${ORV_FUZZ_SECONDS:-20}
  local pids=() names=() failed=0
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
    if wait "${pids[$i]}"; then
      echo "fuzz ${names[$i]}: clean ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/${names[$i]}.log" | grep -o '[0-9]*$') runs)"
    else
      echo "fuzz ${names[$i]}: FAILED"; tail -n 40 "build/fuzz/${names[$i]}.log"; failed=1
    fi
  done
  return $failed
}

passed=0
failed=0
run_ctest() { # build dir, ctest args...
  local dir=$1; shift
  local log="$dir/ctest.log" rc=0
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure "$@" 2>&1 | tee "$log" || rc=1
  local line
  line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -n "$line" ]; then
    local f total
    f=$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.* failed out of ([0-9]+).*/\1/' <<<"$line")
    passed=$((passed + total - f)); failed=$((failed + f))
  fi
  return $rc
}

run_tests() {
  export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$top/tests/tsan.supp"
  local status=0

  configure_build build/asan "${checked[@]}" -DORV_SANITIZE=address,undefined
  run_ctest build/asan --no-tests=error || status=1

  if ctest --test-dir build/asan -N -L 'net|threads' 2>/dev/null | grep -q 'Total Tests: [1-9]'; then
    configure_build build/tsan "${checked[@]}" -DORV_SANITIZE=thread "-DORV_TEST_LABELS=net;threads"
    run_ctest build/tsan || status=1
  fi

  run_fuzzers || status=1
  # The Release build carries the benchmarks; building it keeps them compiling.
  build_release || status=1
  [ $status -eq 0 ] || echo "Some step failed: see above."
  echo "tests: $passed passed, $failed failed"
  return $status
}

install_missing
case "${1:-}" in
  console) shift; run_program OrvVandelL "$@" ;;
  kv) shift; run_program OrvKv "$@" ;;
  editor) shift; run_program OrvVandelK "$@" ;;
  test) run_tests ;;
  bench)
    build_release
    for b in build/release/bench/*_bench; do [ -x "$b" ] && "$b"; done ;;
  *) sed -n '2,10p' "$0"; exit 2 ;;
esac
