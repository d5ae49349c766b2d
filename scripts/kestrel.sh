#!/usr/bin/env bash
# One entry point for a fresh Debian machine (run as root, or with sudo):
#   scripts/kestrel.sh run    install what is needed, build, start kestrel
#   scripts/kestrel.sh test   install what is needed, build, run every test
#   scripts/kestrel.sh build  install and build only
#   scripts/kestrel.sh sanitize  build with the address and undefined-behaviour
#                                sanitizers in build-asan, run the tests that need
#                                no PostgreSQL server there
# KESTREL_JOBS limits the parallel compile and test jobs (default: every core).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTREL_BUILD_DIR:-$here/build}
asan_build=${KESTREL_ASAN_BUILD_DIR:-$here/build-asan}
what=${1:-run}

packages=(
  build-essential cmake ninja-build lld pkg-config git ccache clang-format
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
  libjpeg-dev libsodium-dev libpq-dev libsqlite3-dev libzip-dev libpugixml-dev
  libreoffice-calc-nogui python3-openpyxl poppler-utils
  fonts-noto-cjk xvfb xauth qt6-translations-l10n
  openbox x11-utils xdotool
  postgresql
)

install_packages() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

build_all() {
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KESTREL_CMAKE_ARGS:-}
  cmake --build "$build" --parallel "${KESTREL_JOBS:-$(nproc)}"
}

# The checking build: a debug build (Qt's own checks on) with both
# sanitizers; the benchmarks stay out, their figures would mean nothing.
build_sanitized() {
  cmake -S "$here" -B "$asan_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTREL_SANITIZE=ON \
    -DKESTREL_BENCHMARKS=OFF ${KESTREL_CMAKE_ARGS:-}
  cmake --build "$asan_build" --parallel "${KESTREL_JOBS:-$(nproc)}"
}

# The embedded-engine half of the suite under the sanitizers; the test
# programs carry the options that make a report fail the test
# (tests/sanitizers/).
run_sanitized_tests() {
  (cd "$asan_build" && ctest --output-on-failure --parallel "${KESTREL_JOBS:-$(nproc)}" -LE postgresql \
    --output-junit "$asan_build/ctest-results.xml" ${KESTREL_CTEST_ARGS:-})
}

with_display() {
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then "$@"; else xvfb-run -a "$@"; fi
}

# Every database test runs on SQLite and, as NAME_pg, on a PostgreSQL
# cluster of this run's own (scripts/test_pg.sh), removed at the end.
run_tests() {
  # shellcheck source=test_pg.sh
  source "$here/scripts/test_pg.sh"
  trap pg_stop EXIT
  if ! pg_start; then
    echo "*** PostgreSQL test cluster did not start: the *_pg tests will say so" >&2
    unset KESTREL_TEST_PG
  fi
  local rc=0 junit="$build/ctest-results.xml"
  (cd "$build" && ctest --output-on-failure --parallel "${KESTREL_JOBS:-$(nproc)}" --output-junit "$junit" ${KESTREL_CTEST_ARGS:-}) || rc=$?
  # What actually ran on each engine (skipped tests do not count).
  local all ran pg=0 lite=0 name
  all=$(grep -o '<testcase name="[^"]*"' "$junit" 2>/dev/null | sed 's/<testcase name="\([^"]*\)"/\1/' || true)
  ran=$(grep -oE '<testcase name="[^"]*"[^>]*status="(run|fail)"' "$junit" 2>/dev/null \
        | sed 's/<testcase name="\([^"]*\)".*/\1/' || true)
  for name in $ran; do
    case "$name" in
      *_pg) pg=$((pg + 1)) ;;
      *) if grep -qx "${name}_pg" <<<"$all"; then lite=$((lite + 1)); fi ;;
    esac
  done
  local skipped
  skipped=$(grep -c '<testcase name="[^"]*_pg"[^>]*status="notrun"' "$junit" 2>/dev/null || true)
  echo "Database tests run: ${lite} on SQLite, ${pg} on PostgreSQL (ctest -L sqlite / -L postgresql)"
  [ "${skipped:-0}" -gt 0 ] && echo "*** ${skipped} PostgreSQL test(s) were skipped: no server" >&2
  return $rc
}

# The committed .clang-format is applied to every source file. Its output
# changes between major versions, so only the one Debian 12 ships decides.
check_format() {
  local want=14 have
  have=$(clang-format --version 2>/dev/null | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
  if [ "$have" != "$want" ]; then
    echo "*** format check skipped: clang-format ${have:-missing}, the check needs version $want" >&2
    return 0
  fi
  if ! git -C "$here" rev-parse --git-dir >/dev/null 2>&1; then
    echo "*** format check skipped: not a git checkout" >&2
    return 0
  fi
  local off
  off=$(cd "$here" && git ls-files '*.cpp' '*.h' | while read -r f; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done)
  if [ -n "$off" ]; then
    printf '*** these files differ from .clang-format (clang-format -i FILE):\n%s\n' "$off" >&2
    return 1
  fi
}

case "$what" in
  run | test | build | sanitize) ;;
  *) echo "usage: $0 run|test|build|sanitize" >&2; exit 2 ;;
esac
install_packages
if [ "$what" = sanitize ]; then
  build_sanitized
  run_sanitized_tests
  exit
fi
build_all
case "$what" in
  build) ;;
  run)   with_display "$build/bin/kestrel" ;;
  test)  rc=0; check_format || rc=1; run_tests || rc=1; exit $rc ;;
esac
