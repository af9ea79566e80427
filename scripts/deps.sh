#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need, if any is missing.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
  qt6-l10n-tools qt6-tools-dev
  libqt6sql6-mysql libqt6sql6-sqlite libqt6svg6 qt6-charts-dev libqt6opengl6-dev libxlsxwriter-dev libsodium-dev libqpdf-dev qpdf poppler-utils zlib1g-dev sqlite3 libsqlite3-dev
  mariadb-server mariadb-client openssl fonts-dejavu-core fonts-liberation xvfb xauth libgl-dev)
# The bench times the start-up also on a virtual X server with a window manager.
packages+=(openbox)
# `make package` (file and dpkg-shlibdeps for the package's Depends) and the test of the installed
# files: the two desktop validators, groff for the manual page.
packages+=(file dpkg-dev desktop-file-utils appstream groff-base)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
# The server package must not start a system service: the tests start their own server.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
