#!/bin/sh
# leak_tracer_retry.sh LOG PROGRAM [ARGS...]: runs PROGRAM with everything it
# prints in LOG and exits as it does, but runs it once more when
# LeakSanitizer's own tracer crashed ("Tracer caught signal", about one GL
# process in several hundred under load). The tracer stops every thread for
# the leak check; when it crashes the check has given no answer, neither
# leak nor none. A leak is reported as one and is never run again. The
# first run's log is kept beside LOG, as LOG.tracer-crash.
log=$1
shift
"$@" >"$log" 2>&1
status=$?
if [ "$status" -ne 0 ] && grep -q '^Tracer caught signal' "$log" &&
   grep -q 'LeakSanitizer has encountered a fatal error' "$log" &&
   ! grep -q 'ERROR: LeakSanitizer: detected memory leaks' "$log"; then
  mv "$log" "$log.tracer-crash"
  "$@" >"$log" 2>&1
  status=$?
  echo "(LeakSanitizer's tracer crashed in the first run, kept as $log.tracer-crash; this is the second)" >>"$log"
fi
exit "$status"
