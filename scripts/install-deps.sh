#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests use.
# Safe to run again: it asks apt only when something is missing.
set -euo pipefail

PACKAGES=(
  g++ cmake ninja-build ccache pkgconf git ca-certificates fonts-dejavu-core
  qt6-base-dev qt6-5compat-dev qt6-l10n-tools
  libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-mysql libqt6sql6-odbc
  unixodbc unixodbc-dev odbc-postgresql tdsodbc
  libgtest-dev libgmock-dev libbenchmark-dev
  libcrypto++-dev libcurl4-openssl-dev libldap-dev libhunspell-dev hunspell-en-us
  postgresql mariadb-server slapd ldap-utils openssl python3 python3-aiosmtpd
  xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "All required packages are installed."
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
