#!/bin/sh
# own_process.sh PROGRAM ARGS...: runs PROGRAM in a process of its own and
# prints what it printed, running it once more when its leak check could not
# be made (leak_tracer_retry.sh), with the first run's output before the
# second's.
own=$(mktemp)
sh "$(dirname "$0")/leak_tracer_retry.sh" "$own" "$@"
status=$?
if [ -f "$own.tracer-crash" ]; then cat "$own.tracer-crash"; fi
cat "$own"
rm -f "$own"
exit "$status"
