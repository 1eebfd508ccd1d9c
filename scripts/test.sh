#!/usr/bin/env bash
# Installs what is needed, builds, starts throwaway servers on loopback in a
# temporary folder, runs every test with ctest and stops the servers again.
# Exits with ctest's status; server output goes to logs in the folder.
# Run as root, the servers run under their system accounts; run as any other
# user, under that user's own uid (packages are asked for through sudo only
# when one is missing).
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
AS_ROOT=0
[ "$(id -u)" -eq 0 ] && AS_ROOT=1
# The servers (mariadbd, slapd) lie in the system folders, which an ordinary
# user's PATH leaves out.
export PATH="$PATH:/usr/sbin:/sbin"
ME=$(id -un)
# as ACCOUNT command...: runs the command as that system account when root,
# as the user otherwise.
as() {
  local account=$1
  shift
  if [ "$AS_ROOT" -eq 1 ]; then runuser -u "$account" -- "$@"; else "$@"; fi
}
# own ACCOUNT folder...: hands the folders to the account the server runs as.
own() {
  local account=$1
  shift
  [ "$AS_ROOT" -eq 0 ] || chown -R "$account:$account" "$@"
}

bash scripts/install-deps.sh || exit 1
bash scripts/build.sh || exit 1

T=$(mktemp -d /tmp/qvtest.XXXXXX)
chmod 755 "$T"
MY="$T/my" # MariaDB's folder (see below)
LOG="$T/servers.log"
echo "Test servers run in $T (log: $LOG)"

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

PIDS_TO_STOP=()
cleanup() {
  {
    if [ -n "${PGBIN:-}" ] && [ -d "$T/pg/data" ]; then
      as postgres "$PGBIN/pg_ctl" -D "$T/pg/data" -m fast -w stop || true
    fi
    if [ -f "$MY/pid" ]; then
      touch "$MY/stop"
      kill -TERM "$(cat "$MY/pid")" 2>/dev/null || true
      for _ in $(seq 1 50); do [ -f "$MY/pid" ] || break; sleep 0.2; done
    fi
    if [ -f "$T/ldap/slapd.pid" ]; then
      kill -TERM "$(cat "$T/ldap/slapd.pid")" 2>/dev/null || true
      for _ in $(seq 1 50); do [ -f "$T/ldap/slapd.pid" ] || break; sleep 0.2; done
    fi
    for p in "${PIDS_TO_STOP[@]}"; do kill -TERM "$p" 2>/dev/null || true; done
  } >>"$LOG" 2>&1
  if [ -z "${QV_KEEP_TEST_DIR:-}" ]; then
    rm -rf "$T"
    [ "$MY" = "$T/my" ] || rm -rf "$MY"
  fi
}
trap cleanup EXIT

# The tests trade durability for speed; a benchmark run (QV_RUN_BENCH set)
# measures the servers as they are shipped: every commit flushed to disk.
# MariaDB makes and syncs files for every table it creates, which no
# setting turns off; the tests' server keeps its data in memory instead
# (a fresh product database in a third to a tenth of the time).
if [ -n "${QV_RUN_BENCH:-}" ]; then
  PG_RELAXED=""
  MY_RELAXED=""
else
  PG_RELAXED="-c fsync=off -c full_page_writes=off"
  MY_RELAXED="--innodb-flush-log-at-trx-commit=0"
  # Only where the memory folder has room: containers often give it 64 MB,
  # less than the server's own log files.
  SHM_FREE_KB=$(df -Pk /dev/shm 2>/dev/null | awk 'NR == 2 { print $4 }')
  if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "${SHM_FREE_KB:-0}" -ge 4194304 ]; then
    MY=$(mktemp -d /dev/shm/qvtest-my.XXXXXX) || MY="$T/my"
    chmod 755 "$MY"
  fi
fi
# MariaDB reads its data past the system's file cache (O_DIRECT) and ships
# with a 128 MB buffer pool: a benchmark's million contacts (about 2 GB)
# then came from disk at every step, while PostgreSQL and SQLite found the
# same pages in the system's cache. Benchmark runs give it a pool that holds
# them, as a server for a database of that size is set up;
# QV_BENCH_MARIADB_POOL sets another size (128M: the shipped one).
[ -z "${QV_RUN_BENCH:-}" ] || MY_RELAXED="--innodb-buffer-pool-size=${QV_BENCH_MARIADB_POOL:-3G}"
# The tests and the benchmarks run against the servers' stock connection
# limits, as a team's server is set up: the team benchmark's 50 users fit a
# stock PostgreSQL's 97 connections for ordinary roles, one each.
PG_CONNECTIONS="" MY_CONNECTIONS=""

# --- PostgreSQL 15 through its ODBC data source --------------------------
PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
PG_PORT=$(free_port)
mkdir -p "$T/pg/run"
own postgres "$T/pg"
# The server's own superuser logs in over its socket by the name of the
# account it runs as (peer authentication).
PG_SUPER=postgres
[ "$AS_ROOT" -eq 1 ] || PG_SUPER=$ME
PG_PASSWORD="qv-$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
{
  as postgres "$PGBIN/initdb" -D "$T/pg/data" -U "$PG_SUPER" -E UTF8 --locale=C.UTF-8 \
    --auth-local=peer --auth-host=scram-sha-256 &&
  as postgres "$PGBIN/pg_ctl" -D "$T/pg/data" -l "$T/pg/log" -w \
    -o "-p $PG_PORT -c listen_addresses=127.0.0.1 -c unix_socket_directories=$T/pg/run $PG_RELAXED $PG_CONNECTIONS" start &&
  # The programs' login is an ordinary role with the rights the admin
  # guide names (making databases and logins, and setting the report
  # login's cap on temporary files), no superuser.
  as postgres psql -h "$T/pg/run" -p "$PG_PORT" -U "$PG_SUPER" -d postgres -v ON_ERROR_STOP=1 \
    -c "CREATE ROLE qvtest LOGIN CREATEDB CREATEROLE PASSWORD '$PG_PASSWORD'" \
    -c "GRANT SET ON PARAMETER temp_file_limit TO qvtest"
} >>"$LOG" 2>&1 || { echo "PostgreSQL did not start; see $LOG"; tail -20 "$LOG"; exit 1; }

PSQLODBC=$(dpkg -L odbc-postgresql | grep '/psqlodbcw.so$' | head -n 1)
mkdir -p "$T/odbc"
cat >"$T/odbc/odbcinst.ini" <<INI
[QV PostgreSQL]
Description=PostgreSQL Unicode
Driver=$PSQLODBC
INI
cat >"$T/odbc/odbc.ini" <<INI
[qvpg]
Driver=QV PostgreSQL
Servername=127.0.0.1
Port=$PG_PORT
Database=postgres
INI
export ODBCSYSINI="$T/odbc"
export QV_TEST_PG_HOST=127.0.0.1 QV_TEST_PG_PORT=$PG_PORT QV_TEST_PG_USER=qvtest
export QV_TEST_PG_PASSWORD=$PG_PASSWORD QV_TEST_PG_ODBC_DRIVER="QV PostgreSQL"

# --- MariaDB --------------------------------------------------------------
MY_PORT=$(free_port)
mkdir -p "$MY/data" "$MY/tmp"
own mysql "$MY"
# The account the server runs as; as an ordinary user the server also lets
# that user in over its socket (the second account the set-up makes).
MY_USER=mysql MY_SOCKET_LOGIN=root MY_USER_OPT=(--user=mysql)
[ "$AS_ROOT" -eq 1 ] || { MY_USER=$ME MY_SOCKET_LOGIN=$ME MY_USER_OPT=(); }
MY_PASSWORD="qv-$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
{
  mariadb-install-db --no-defaults --user="$MY_USER" --datadir="$MY/data" --tmpdir="$MY/tmp" \
    --auth-root-authentication-method=socket --auth-root-socket-user="$MY_USER" --skip-test-db &&
  # MariaDB 10.11 has been seen to crash on a foreign key added while other
  # test databases change; the server is started again so that one crash
  # costs the statements in flight (run again and named in the summary),
  # not every later test.
  # The loop ends with the stop file or with the folder (removed at the
  # end of the run), so that a server that never starts leaves no loop.
  (while [ ! -f "$MY/stop" ] && [ -d "$MY/data" ]; do
     mariadbd --no-defaults "${MY_USER_OPT[@]}" --datadir="$MY/data" --tmpdir="$MY/tmp" \
       --socket="$MY/sock" --port="$MY_PORT" --bind-address=127.0.0.1 --pid-file="$MY/pid" \
       $MY_RELAXED $MY_CONNECTIONS >>"$MY/log" 2>&1
     [ -f "$MY/stop" ] || [ ! -d "$MY/data" ] || { echo "mariadbd ended; starting it again" >>"$MY/log"; sleep 1; }
   done &) &&
  for _ in $(seq 1 100); do [ -S "$MY/sock" ] && break; sleep 0.2; done &&
  # The programs' login has every right but SUPER: it makes databases,
  # logins and grants as the admin guide names, and is no administrator of
  # the server.
  mariadb --no-defaults -S "$MY/sock" -u "$MY_SOCKET_LOGIN" -e "
    CREATE USER 'qvtest'@'localhost' IDENTIFIED BY '$MY_PASSWORD';
    CREATE USER 'qvtest'@'127.0.0.1' IDENTIFIED BY '$MY_PASSWORD';
    GRANT ALL PRIVILEGES ON *.* TO 'qvtest'@'localhost' WITH GRANT OPTION;
    GRANT ALL PRIVILEGES ON *.* TO 'qvtest'@'127.0.0.1' WITH GRANT OPTION;
    REVOKE SUPER ON *.* FROM 'qvtest'@'localhost', 'qvtest'@'127.0.0.1';"
} >>"$LOG" 2>&1 || { echo "MariaDB did not start; see $LOG"; tail -20 "$LOG"; exit 1; }
export QV_TEST_MYSQL_PORT=$MY_PORT QV_TEST_MYSQL_SOCKET="$MY/sock" QV_TEST_MYSQL_USER=qvtest
export QV_TEST_MYSQL_PASSWORD=$MY_PASSWORD

# --- OpenLDAP slapd with a small directory ----------------------------------
# Plain LDAP and LDAP over TLS (a self-signed certificate, so the client's
# certificate prompt can be tested) on loopback ports of their own.
LDAP_PORT=$(free_port)
LDAPS_PORT=$(free_port)
L="$T/ldap"
mkdir -p "$L/data" "$L/secure"
LDAP_BASE="dc=quorvane,dc=test"
LDAP_ADMIN_DN="cn=admin,$LDAP_BASE"
LDAP_ADMIN_PASSWORD="qv-$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
LDAP_USER_PASSWORD="qv-$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
SLAPD_ACCOUNT=()
[ "$AS_ROOT" -eq 0 ] || SLAPD_ACCOUNT=(-u openldap -g openldap)
SCHEMA_DIR=$(dirname "$(dpkg -L slapd | grep '/schema/core.schema$' | head -n 1)")
{
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=127.0.0.1/O=Quorvane Test" \
    -keyout "$L/key.pem" -out "$L/cert.pem" &&
  cp "$ROOT/testsupport/ldap/qvtest.schema" "$L/" &&
  cat >"$L/slapd.conf" <<CONF &&
include $SCHEMA_DIR/core.schema
include $SCHEMA_DIR/cosine.schema
include $SCHEMA_DIR/inetorgperson.schema
include $L/qvtest.schema
pidfile $L/slapd.pid
argsfile $L/slapd.args
modulepath /usr/lib/ldap
moduleload back_mdb
moduleload memberof
TLSCertificateFile $L/cert.pem
TLSCertificateKeyFile $L/key.pem
database mdb
suffix "$LDAP_BASE"
rootdn "$LDAP_ADMIN_DN"
rootpw $LDAP_ADMIN_PASSWORD
directory $L/data
maxsize 10485760
access to attrs=userPassword by anonymous auth by self write by * none
access to * by * read
overlay memberof

# A second directory that takes simple binds only over TLS, so that a plain
# bind there is refused with "confidentiality required".
database mdb
suffix "dc=secure,dc=test"
rootdn "cn=admin,dc=secure,dc=test"
rootpw $LDAP_ADMIN_PASSWORD
directory $L/secure
maxsize 10485760
security simple_bind=64
CONF
  own openldap "$L" &&
  chmod 600 "$L/key.pem" "$L/slapd.conf" &&
  slaptest -Q -u -f "$L/slapd.conf" &&
  slapd -f "$L/slapd.conf" -h "ldap://127.0.0.1:$LDAP_PORT/ ldaps://127.0.0.1:$LDAPS_PORT/" \
    "${SLAPD_ACCOUNT[@]}" &&
  for _ in $(seq 1 100); do [ -f "$L/slapd.pid" ] && break; sleep 0.1; done &&
  sed "s/@USERPW@/$LDAP_USER_PASSWORD/" "$ROOT/testsupport/ldap/directory.ldif" |
    LDAPNOINIT=1 ldapadd -x -H "ldap://127.0.0.1:$LDAP_PORT/" -D "$LDAP_ADMIN_DN" -w "$LDAP_ADMIN_PASSWORD"
} >>"$LOG" 2>&1 || { echo "slapd did not start; see $LOG"; tail -20 "$LOG"; exit 1; }
export QV_TEST_LDAP_HOST=127.0.0.1 QV_TEST_LDAP_PORT=$LDAP_PORT QV_TEST_LDAPS_PORT=$LDAPS_PORT
export QV_TEST_LDAP_BASE="$LDAP_BASE" QV_TEST_LDAP_ADMIN_DN="$LDAP_ADMIN_DN"
export QV_TEST_LDAP_ADMIN_PASSWORD=$LDAP_ADMIN_PASSWORD QV_TEST_LDAP_USER_PASSWORD=$LDAP_USER_PASSWORD
export QV_TEST_LDAP_SECURE_DN="cn=admin,dc=secure,dc=test"
export LDAPNOINIT=1

# Databases every test starts from (the product's new database, say) are
# made once per run and engine here and copied for each test.
mkdir -p "$T/fixtures"
export QV_TEST_FIXTURE_DIR="$T/fixtures"

# Tests that need a server fail, never skip, under this command.
export QV_TEST_REQUIRE_SERVERS=1
export QT_QPA_PLATFORM=offscreen

# Every test runs under a German desktop: numbers with a decimal comma and
# day-first dates, so that any text of SQL or of a file that follows the
# user's locale shows up as a failure.
export LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8

cd "$ROOT/build"
# A test that fails is run once more, and the summary names every test that
# passed only then: a fault that shows on a loaded machine alone must be
# mended, not hidden by the second run. A real fault fails both runs.
# QV_TEST_JOBS caps the parallel tests where several trees test at once.
# The interrupted-upgrade tests upgrade a server database dozens of times and
# take ten minutes and more on a busy machine (the oldest design on MariaDB,
# killed at every one of its twenty steps: 21 minutes while two other suites
# ran), hence the long time-out.
CTEST=(ctest --output-on-failure --timeout 2700 -j "${QV_TEST_JOBS:-$(nproc)}")
PASSES=()
# ctest's own status where its last run of a pass failed: the command ends
# with it even when the summary could not tell (a crash of ctest itself, a
# results file it never wrote).
CTEST_RC=0
# The seconds of the first runs and of the second runs, for build/test-run.txt.
FIRST_SECONDS=0 AGAIN_SECONDS=0
# run_pass NAME ctest-arguments...: the tests, then the failed ones again.
run_pass() {
  local name=$1 rc started=$SECONDS
  shift
  rm -f Testing/Temporary/LastTestsFailed.log
  "${CTEST[@]}" --output-junit "$T/$name.xml" "$@"
  rc=$?
  FIRST_SECONDS=$((FIRST_SECONDS + SECONDS - started))
  if [ $rc -ne 0 ] && [ -s Testing/Temporary/LastTestsFailed.log ]; then
    echo "Running the failed tests once more:"
    sed 's/^[0-9]*://' Testing/Temporary/LastTestsFailed.log
    started=$SECONDS
    "${CTEST[@]}" --output-junit "$T/$name-again.xml" --rerun-failed
    rc=$?
    AGAIN_SECONDS=$((AGAIN_SECONDS + SECONDS - started))
    PASSES+=("$T/$name.xml:$T/$name-again.xml")
  else
    PASSES+=("$T/$name.xml")
  fi
  [ $rc -eq 0 ] || CTEST_RC=$rc
}
# Every test runs in one pass, the upgrade tests on MariaDB with the others
# (docs/testing.md, "The MariaDB server crash", says why they once ran apart).
run_pass tests "$@"
# A MariaDB server that ended in the middle is started again (above); the
# run says so, since the tests it cut off passed only when run again.
if [ -f "$MY/log" ] && grep -q "mariadbd ended; starting it again" "$MY/log"; then
  echo "The MariaDB test server ended during the run and was started again ($(grep -c "mariadbd ended" "$MY/log") times; its log: $MY/log)."
  QV_KEEP_TEST_DIR=1
fi
python3 "$ROOT/scripts/test-summary.py" "${PASSES[@]}" | tee "$T/summary.txt"
SUMMARY_RC=${PIPESTATUS[0]}
# What this run measured, for the figures the README and docs/testing.md
# point to: build/test-run.txt is written by every run, never by hand.
{
  COMMIT=$(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo unknown)
  [ -z "$(git -C "$ROOT" status --porcelain --untracked-files=no 2>/dev/null)" ] || COMMIT="$COMMIT with changes"
  echo "Run of $(date -u '+%Y-%m-%d %H:%M UTC') on commit $COMMIT as $ME${*:+, arguments: $*}"
  echo "Machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null); ${QV_TEST_JOBS:-$(nproc)} parallel tests"
  echo "Tests took ${FIRST_SECONDS} s, the failed ones run again ${AGAIN_SECONDS} s"
  cat "$T/summary.txt"
} >"$ROOT/build/test-run.txt" 2>/dev/null
[ "$CTEST_RC" -eq 0 ] || exit "$CTEST_RC"
exit "$SUMMARY_RC"
