#!/usr/bin/env bash
# Runs every test on SQLite and on a throwaway MariaDB server of its own (own data folder,
# port and socket under the build tree), stopping the server however the tests end.
# The whole run (no ctest arguments) then also checks that includes between the folders of src/
# point one way, and builds the core, database and cash-book tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in a second build folder (<build>-sanitize) and runs them once.
# SANITIZE=0 leaves that pass out, SANITIZE=only runs nothing else.
set -uo pipefail
build=${1:-build}
shift || true  # the rest goes to ctest (-R NAME runs some tests)
root=$(cd "$(dirname "$0")/.." && pwd)
sanitize=${SANITIZE:-$([ $# -eq 0 ] && echo 1 || echo 0)}
status=0
if [ $# -eq 0 ]; then
  bash "$root/scripts/check-includes.sh" >/dev/null || { bash "$root/scripts/check-includes.sh" | grep both; status=1; }
fi
sanitized="$root/$build-sanitize"
if [ "$sanitize" != 0 ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$sanitized" -G Ninja -DKHAIRAT_SANITIZE=ON "${launcher[@]}" >/dev/null &&
    cmake --build "$sanitized" --target sanitized_tests || exit 1
fi
data="$root/$build/mariadb-test"
port=${KHAIRAT_TEST_MYSQL_PORT:-33061}

server_script="$root/scripts/mariadb-test-server.sh"
"$server_script" install "$data" || exit 1
"$server_script" run "$data" "$port" &
server=$!
stop() { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; }
trap stop EXIT
"$server_script" wait "$data" "$server" || exit 1

export KHAIRAT_TEST_MYSQL_HOST=127.0.0.1 KHAIRAT_TEST_MYSQL_PORT="$port" KHAIRAT_TEST_MYSQL_USER=root
export KHAIRAT_TEST_MYSQL_PASSWORD=""
# The server's private authority and certificates, for the tests of encrypted sessions.
export KHAIRAT_TEST_MYSQL_TLS="$data/tls"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$root/$build/xdg-runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

if [ "$sanitize" != only ]; then
  (cd "$root/$build" && ctest --output-on-failure -j2 "$@") || status=1
fi
if [ "$sanitize" != 0 ]; then
  # Any report ends the test program with an error; leaks are reports too.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd "$sanitized" && ctest --output-on-failure -j2 -L sanitized) || status=1
fi
exit $status
