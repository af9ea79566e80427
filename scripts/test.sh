#!/usr/bin/env bash
# Runs every test on SQLite and on a throwaway MariaDB server of its own (own data folder,
# port and socket under the build tree), stopping the server however the tests end.
set -uo pipefail
build=${1:-build}
shift || true  # the rest goes to ctest (-R NAME runs some tests)
root=$(cd "$(dirname "$0")/.." && pwd)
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

cd "$root/$build" && ctest --output-on-failure -j2 "$@"
