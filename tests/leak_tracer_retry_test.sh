#!/usr/bin/env bash
# The second run after a crash of LeakSanitizer's tracer, on a fake program
# that prints what each of its runs is told to: only a run whose leak check
# gave no answer runs again, and only once.
# Usage: leak_tracer_retry_test.sh <path of leak_tracer_retry.sh>
set -uo pipefail

retry=${1:?path of leak_tracer_retry.sh}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# What a run prints and its status, by kind.
cat >"$scratch/fake.sh" <<'EOF'
#!/bin/sh
# fake.sh RUNS KIND...: the Nth run (counted in RUNS) acts as the Nth KIND.
runs=$1; shift
n=$(( $(cat "$runs" 2>/dev/null || echo 0) + 1 ))
echo "$n" >"$runs"
eval "kind=\${$n:-pass}"
case $kind in
  pass) echo "[  PASSED  ] 3 tests."; exit 0 ;;
  fail) echo "[  FAILED  ] 1 test"; exit 1 ;;
  tracer) echo "Tracer caught signal 11: addr=0xe08 pc=0x1 sp=0x2"
          echo "==1==LeakSanitizer has encountered a fatal error."; exit 1 ;;
  leak) echo "==1==ERROR: LeakSanitizer: detected memory leaks"
        echo "Tracer caught signal 11: addr=0xe08 pc=0x1 sp=0x2"
        echo "==1==LeakSanitizer has encountered a fatal error."; exit 23 ;;
esac
EOF

# expected status | expected runs | what each run does
cases=$(cat <<'EOF'
0|1|pass
1|1|fail
0|2|tracer pass
1|2|tracer fail
1|2|tracer tracer
23|1|leak pass
1|1|fail tracer
EOF
)

failures=0
while IFS='|' read -r status runs kinds; do
  rm -f "$scratch/runs" "$scratch/log"*
  # shellcheck disable=SC2086
  sh "$retry" "$scratch/log" sh "$scratch/fake.sh" "$scratch/runs" $kinds
  got=$?
  got_runs=$(cat "$scratch/runs")
  if [ "$got" != "$status" ] || [ "$got_runs" != "$runs" ]; then
    echo "FAIL: runs doing '$kinds': status $got after $got_runs runs, expected $status after $runs"
    failures=$((failures + 1))
  fi
  if [ "$runs" = 2 ] && [ ! -f "$scratch/log.tracer-crash" ]; then
    echo "FAIL: runs doing '$kinds': the first run's log was not kept"
    failures=$((failures + 1))
  fi
done <<<"$cases"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
