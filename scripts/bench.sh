#!/usr/bin/env bash
# Runs the bench on SQLite and on a throwaway MariaDB server of its own (own data folder, port
# and socket under the build tree), stopping the server however the bench ends. Further
# arguments go to the bench program (--households N, --rounds N, --payments N, --backends).
set -uo pipefail
build=${1:-build}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
data="$root/$build/mariadb-bench"
port=${KHAIRAT_BENCH_MYSQL_PORT:-33071}
sock="$data/mysqld.sock"

rm -rf "$data"
mkdir -p "$data"
mariadb-install-db --no-defaults --datadir="$data/db" --user=root --auth-root-authentication-method=normal \
  --skip-test-db >"$data/install.log" 2>&1 || { cat "$data/install.log"; exit 1; }
mariadbd --no-defaults --user=root --datadir="$data/db" --socket="$sock" --port="$port" \
  --bind-address=127.0.0.1 --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
  --innodb-log-file-size=16M --skip-name-resolve --pid-file="$data/mysqld.pid" \
  --log-error="$data/error.log" &
server=$!
stop() { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$data"; }
trap stop EXIT

for _ in $(seq 1 100); do
  mariadb --no-defaults -uroot --socket="$sock" -e 'select 1' >/dev/null 2>&1 && break
  kill -0 "$server" 2>/dev/null || { cat "$data/error.log"; exit 1; }
  sleep 0.2
done
mariadb --no-defaults -uroot --socket="$sock" -e 'select 1' >/dev/null || { echo "MariaDB did not start"; exit 1; }

export KHAIRAT_TEST_MYSQL_HOST=127.0.0.1 KHAIRAT_TEST_MYSQL_PORT="$port" KHAIRAT_TEST_MYSQL_USER=root
export KHAIRAT_TEST_MYSQL_PASSWORD=""
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$root/$build/xdg-runtime"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

"$root/$build/khairat_bench" "$@"
