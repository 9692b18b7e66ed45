#!/bin/sh
# Runs the cases of one test program in one process: run_cases.sh LOG LIMIT
# PROGRAM [ARGS...]. Everything it prints goes to LOG, where the test of each
# case finds its own result (case_result.sh); every case is held to LIMIT
# seconds (CaseLimit.cpp). Fails as the program does, with gtest's summary
# and whatever came with it: the leak check after the last case (a program
# with a window) or at its exit. A run whose leak check could not be made
# runs again (leak_tracer_retry.sh).
log=$1
limit=$2
shift 2
mkdir -p "$(dirname "$log")"
RPG_CASE_LIMIT=$limit sh "$(dirname "$0")/leak_tracer_retry.sh" "$log" "$@"
status=$?
if [ "$status" -ne 0 ]; then
  if grep -q '^\[----------\] Global test environment tear-down' "$log"; then
    sed -n '/^\[----------\] Global test environment tear-down/,$p' "$log"
  elif grep -q '^\[==========\] .* ran\.' "$log"; then
    sed -n '/^\[==========\] .* ran\./,$p' "$log"
  else
    echo "the run stopped before its end (status $status); its last lines:"
    tail -n 40 "$log"
  fi
  echo "(each case's own output: ctest -R <case> --output-on-failure; all of it: $log)"
fi
exit "$status"
