#!/usr/bin/env bash
# Tries to make a throwaway MariaDB server end the way the test suite's once
# did: connections adding foreign keys the way a database upgrade adds them
# ("alter table <child> add constraint <name> foreign key (<column>)
# references <parent> (<key>)", on tables with rows), while other
# connections create and drop whole databases of tables with foreign keys.
#
#   bash scripts/mariadb-ddl-stress.sh [seconds] [upgraders] [churners]
#
# QV_STRESS_FK_CHECKS=0 runs the upgraders with foreign_key_checks off (the
# in-place form of ADD FOREIGN KEY). Prints the rounds each connection made
# and whether the server ended; exit code 1 when it did. The server's own
# log is kept when it ended (its path is printed).
set -uo pipefail
SECONDS_TO_RUN=${1:-240}
UPGRADERS=${2:-4}
CHURNERS=${3:-6}
D=$(mktemp -d /tmp/qv-ddl-stress.XXXXXX)
chmod 755 "$D"
mkdir -p "$D/data" "$D/tmp"
chown -R mysql:mysql "$D/data" "$D/tmp"
S="$D/tmp/sock"
mariadb-install-db --no-defaults --user=mysql --datadir="$D/data" --tmpdir="$D/tmp" \
  --auth-root-authentication-method=socket --skip-test-db >"$D/install.log" 2>&1 || {
  echo "mariadb-install-db failed; see $D/install.log"
  exit 2
}
# The options of the test command's server.
mariadbd --no-defaults --user=mysql --datadir="$D/data" --tmpdir="$D/tmp" --socket="$S" \
  --skip-networking --pid-file="$D/tmp/pid" --max-connections=500 --innodb-flush-log-at-trx-commit=0 \
  >>"$D/log" 2>&1 &
SERVER=$!
for _ in $(seq 1 100); do [ -S "$S" ] && break; sleep 0.2; done
mariadb --no-defaults -S "$S" -u root -N -e "SELECT VERSION()" || {
  echo "The server did not start; its log: $D/log"
  exit 2
}

fk_checks=""
[ "${QV_STRESS_FK_CHECKS:-1}" = 0 ] && fk_checks="SET SESSION foreign_key_checks = 0;"

upgrader() {
  local db=up_$1 n=0 end=$((SECONDS + SECONDS_TO_RUN))
  while [ $SECONDS -lt $end ] && kill -0 $SERVER 2>/dev/null; do
    n=$((n + 1))
    mariadb --no-defaults -S "$S" -u root 2>>"$D/errors" <<SQL || true
$fk_checks
DROP DATABASE IF EXISTS $db; CREATE DATABASE $db CHARACTER SET utf8mb4; USE $db;
CREATE TABLE QV_NAME (NA_KEY INT NOT NULL PRIMARY KEY, NA_DISPLAYNAME VARCHAR(255)) ENGINE=InnoDB;
CREATE TABLE QV_PHONE (PH_KEY INT NOT NULL PRIMARY KEY, PH_NA_KEY INT, PH_NUMBER VARCHAR(50)) ENGINE=InnoDB;
INSERT INTO QV_NAME SELECT seq, CONCAT('n', seq) FROM seq_1_to_3000;
INSERT INTO QV_PHONE SELECT seq, seq, CONCAT('p', seq) FROM seq_1_to_3000;
CREATE TABLE QV_OPP (OO_KEY INT NOT NULL, OO_NA_KEY INT) ENGINE=InnoDB;
alter table QV_OPP add constraint PK_QV_OPP primary key (OO_KEY);
alter table QV_PHONE add constraint FK_PHONE_NAME foreign key (PH_NA_KEY) references QV_NAME (NA_KEY);
alter table QV_OPP add constraint FK_OPP_NAME foreign key (OO_NA_KEY) references QV_NAME (NA_KEY);
alter table QV_PHONE ADD COLUMN PH_EXT VARCHAR(10);
alter table QV_PHONE drop foreign key FK_PHONE_NAME;
alter table QV_PHONE add constraint FK_PHONE_NAME foreign key (PH_NA_KEY) references QV_NAME (NA_KEY);
DROP DATABASE $db;
SQL
  done
  echo "upgrader $1: $n rounds"
}

churner() {
  local db=ch_$1 n=0 end=$((SECONDS + SECONDS_TO_RUN))
  while [ $SECONDS -lt $end ] && kill -0 $SERVER 2>/dev/null; do
    n=$((n + 1))
    {
      echo "DROP DATABASE IF EXISTS $db; CREATE DATABASE $db CHARACTER SET utf8mb4; USE $db;"
      for t in $(seq 1 15); do
        echo "CREATE TABLE P$t (K INT NOT NULL PRIMARY KEY, V VARCHAR(100)) ENGINE=InnoDB;"
        echo "CREATE TABLE C$t (K INT NOT NULL PRIMARY KEY, PK INT, CONSTRAINT FK_C$t FOREIGN KEY (PK) REFERENCES P$t (K)) ENGINE=InnoDB;"
        echo "INSERT INTO P$t VALUES (1, 'a'), (2, 'b'); INSERT INTO C$t VALUES (1, 1), (2, 2);"
      done
      echo "DROP DATABASE $db;"
    } | mariadb --no-defaults -S "$S" -u root 2>>"$D/errors" || true
  done
  echo "churner $1: $n rounds"
}

for i in $(seq 1 "$UPGRADERS"); do upgrader "$i" & done
for i in $(seq 1 "$CHURNERS"); do churner "$i" & done
wait $(jobs -p | grep -v "^$SERVER$") 2>/dev/null
if kill -0 $SERVER 2>/dev/null; then
  kill -TERM $SERVER
  wait $SERVER 2>/dev/null
  errors=$(sort -u "$D/errors" 2>/dev/null | head -5)
  [ -z "$errors" ] || echo "Statement errors (first five): $errors"
  echo "The server did not end."
  rm -rf "$D"
  exit 0
fi
echo "The server ended; its log: $D/log"
tail -40 "$D/log"
exit 1
