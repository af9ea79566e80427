#!/usr/bin/env bash
# Runs the bench on SQLite and on a throwaway MariaDB server of its own (own data folder, port
# and socket under the build tree), and on a virtual X server with a window manager for the
# start-up, stopping them however the bench ends. Further arguments go to the bench program
# (--households N, --rounds N, --payments N, --backends, --workloads).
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

# An X server with a window manager, for timing the start-up on a real display as well; the
# display number follows the port, so that two benches on one machine do not meet.
display_args=()
if command -v Xvfb >/dev/null; then
  display=":$((200 + port % 100))"
  Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >"$data/xvfb.log" 2>&1 &
  xserver=$!
  for _ in $(seq 1 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
  done
  wm=""
  if command -v openbox >/dev/null; then
    DISPLAY="$display" openbox >"$data/openbox.log" 2>&1 &
    wm=$!
    sleep 0.5
  else
    echo "openbox is not installed: the start-up on the X server runs without a window manager" >&2
  fi
  display_args=(--display "$display")
  stop() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    kill "$xserver" 2>/dev/null
    kill "$server" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$data"
  }
fi

"$root/$build/khairat_bench" "${display_args[@]}" "$@"
