#!/usr/bin/env bash
# The throwaway MariaDB server of the tests: its own data folder, port and socket; no system
# service. scripts/test.sh and the tests that stop and start a server use the same commands.
#   mariadb-test-server.sh install DATA     a fresh data folder DATA/db
#   mariadb-test-server.sh run DATA PORT    the server, in the foreground (the caller holds its pid)
#   mariadb-test-server.sh wait DATA PID    until it answers on DATA/mysqld.sock; fails if PID ends
set -uo pipefail
cmd=${1:?command}
data=${2:?data folder}
sock="$data/mysqld.sock"

case "$cmd" in
install)
  rm -rf "$data"
  mkdir -p "$data"
  # No name look-up: a machine whose host name does not resolve still installs.
  mariadb-install-db --no-defaults --datadir="$data/db" --user=root --auth-root-authentication-method=normal \
    --skip-test-db --skip-name-resolve >"$data/install.log" 2>&1 || { cat "$data/install.log"; exit 1; }
  ;;
run)
  port=${3:?port}
  exec mariadbd --no-defaults --user=root --datadir="$data/db" --socket="$sock" --port="$port" \
    --bind-address=127.0.0.1 --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
    --innodb-log-file-size=16M --skip-name-resolve --pid-file="$data/mysqld.pid" \
    --log-error="$data/error.log"
  ;;
wait)
  pid=${3:?server pid}
  for _ in $(seq 1 600); do
    mariadb --no-defaults -uroot --socket="$sock" -e 'select 1' >/dev/null 2>&1 && exit 0
    kill -0 "$pid" 2>/dev/null || { cat "$data/error.log"; exit 1; }
    sleep 0.2
  done
  mariadb --no-defaults -uroot --socket="$sock" -e 'select 1' >/dev/null || { echo "MariaDB did not start"; exit 1; }
  ;;
*)
  echo "unknown command: $cmd" >&2
  exit 2
  ;;
esac
