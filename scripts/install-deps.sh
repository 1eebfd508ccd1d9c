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
  libcrypto++-dev libcurl4-openssl-dev libldap-dev libsqlite3-dev libicu-dev libhunspell-dev hunspell-en-us
  # spreadsheet sources of the importers; the Python modules rewrite their test files
  libfreexl-dev libquazip1-qt6-dev python3-openpyxl python3-xlwt
  # the contact importer's dBASE, GoldMine and ACT! tables (shapelib's DBF reader)
  libshp-dev
  # the contact importer's Access files (.mdb, .accdb), read by table name
  mdbtools-dev
  # the importer's tests convert their CSV data set into .xls and .xlsx with LibreOffice headless
  libreoffice-calc-nogui
  # the document merge converts and prints through LibreOffice's Writer; its tests read the
  # merged letters back as PDF
  libreoffice-writer-nogui
  postgresql postgresql-client mariadb-server slapd ldap-utils openssl python3 python3-aiosmtpd
  # xmllint: the history export tests check their files are well-formed
  libxml2-utils
  # dot draws the libraries' include graph in docs/ (scripts/include-graph.py)
  graphviz
  # report scripts run in Qt's JavaScript engine; the report tests read PDFs back with pdftotext
  qt6-declarative-dev poppler-utils
  # the post office (mail as MIME text, tasks and appointments as iCalendar) and the mass mailer's messages
  libgmime-3.0-dev libical-dev
  xvfb xauth locales
  # the icons where the desktop's own theme has none
  adwaita-icon-theme
  # the automation service's and the mail-side companion's tests run a session
  # bus of their own and call it from its command-line client
  dbus-daemon dbus-bin
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ ${#missing[@]} -eq 0 ]; then
  echo "All required packages are installed."
else
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Another package manager at work (a second set-up, the system's own
  # updates) holds dpkg's lock: apt waits for it, QV_APT_LOCK_WAIT seconds
  # at most, instead of failing at once.
  LOCK_WAIT=(-o "DPkg::Lock::Timeout=${QV_APT_LOCK_WAIT:-900}")
  $SUDO apt-get "${LOCK_WAIT[@]}" update
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get "${LOCK_WAIT[@]}" install -y --no-install-recommends "${missing[@]}"
fi

# The tests run under a German desktop (comma decimals, day-first dates)
# and try date and number entry under American English and Japanese too.
LOCALES=(de_DE.UTF-8 en_US.UTF-8 ja_JP.UTF-8)
need_gen=0
for l in "${LOCALES[@]}"; do
  short=$(echo "$l" | sed 's/UTF-8/utf8/')
  if ! locale -a 2>/dev/null | grep -qx "$short"; then
    need_gen=1
    $SUDO sed -i -E "s/^# *($l UTF-8)/\\1/" /etc/locale.gen
    grep -qE "^$l UTF-8" /etc/locale.gen || echo "$l UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
done
if [ "$need_gen" -eq 1 ]; then
  $SUDO locale-gen
fi
