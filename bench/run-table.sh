#!/usr/bin/env bash
# Runs every benchmark of bench/ once, through the test command with its
# throwaway servers, and writes what each one printed, with the date and the
# commit measured, into build/bench-table.txt (the README's table is made
# from these lines). The default sizes are meant to keep the run within 40
# minutes (bench/README.md gives the last measurement); QV_BENCH_LARGE=1
# takes the long sizes. Further arguments go to
# ctest (e.g. -R 'bench_Export|bench_Report' for a part of the table).
set -uo pipefail
cd "$(dirname "$0")/.."
OUT=build/bench-table.txt
LOG=build/bench-run.log
mkdir -p build
COMMIT=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
[ -z "$(git status --porcelain 2>/dev/null)" ] || COMMIT="$COMMIT (with changes not committed)"
START=$(date -u +%s)
ARGS=("$@")
[ ${#ARGS[@]} -gt 0 ] || ARGS=(-R '^bench_')
QV_RUN_BENCH=1 QV_TEST_JOBS=1 bash scripts/test.sh "${ARGS[@]}" -V 2>&1 | tee "$LOG"
RC=${PIPESTATUS[0]}
{
  echo "Benchmarks measured on commit $COMMIT, $(date -u '+%Y-%m-%d %H:%M UTC'), $(( ($(date -u +%s) - START) / 60 )) minutes${QV_BENCH_LARGE:+, long sizes}"
  # ctest -V prefixes each test's output with its number ("12: ...").
  sed -n -E 's/^[0-9]+: //p' "$LOG" | grep -E '(^bench_|ratio|engine=)' || true
  grep -E '^Tests: ' "$LOG" || true
} >"$OUT"
echo "The figures are in $OUT"
exit "$RC"
