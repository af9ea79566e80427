#!/usr/bin/env bash
# The throwaway MariaDB server of the tests: its own data folder, port and socket; no system
# service. scripts/test.sh and the tests that stop and start a server use the same commands.
#   mariadb-test-server.sh install DATA     a fresh data folder DATA/db, and DATA/tls: a private
#                                           authority (ca.pem), the server's certificate signed by it,
#                                           a desk's certificate (client.pem, client-key.pem) and an
#                                           authority that signed nothing of these (other-ca.pem)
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
  tls="$data/tls"
  mkdir -p "$tls"
  (
    cd "$tls" &&
      openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=khairat test CA" \
        -keyout ca-key.pem -out ca.pem &&
      openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=khairat other CA" \
        -keyout other-ca-key.pem -out other-ca.pem &&
      printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\n' >server.ext &&
      openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout server-key.pem -out server.csr &&
      openssl x509 -req -in server.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial -days 3650 \
        -extfile server.ext -out server.pem &&
      openssl req -newkey rsa:2048 -nodes -subj "/CN=khairat desk" -keyout client-key.pem -out client.csr &&
      openssl x509 -req -in client.csr -CA ca.pem -CAkey ca-key.pem -CAcreateserial -days 3650 -out client.pem
  ) >"$data/tls.log" 2>&1 || { cat "$data/tls.log"; exit 1; }
  ;;
run)
  port=${3:?port}
  # KHAIRAT_TEST_MYSQL_NO_TLS=1: a server that offers no TLS at all.
  tls=(--ssl-ca="$data/tls/ca.pem" --ssl-cert="$data/tls/server.pem" --ssl-key="$data/tls/server-key.pem")
  [ "${KHAIRAT_TEST_MYSQL_NO_TLS:-}" = 1 ] && tls=()
  exec mariadbd --no-defaults --user=root --datadir="$data/db" --socket="$sock" --port="$port" \
    --bind-address=127.0.0.1 --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
    --innodb-log-file-size=16M --skip-name-resolve --pid-file="$data/mysqld.pid" \
    --log-error="$data/error.log" "${tls[@]}"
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
