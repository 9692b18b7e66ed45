#!/bin/sh
# The command of a unit case's test: case_result.sh LOG PROGRAM ARGS... where
# the first of ARGS is --gtest_filter=<the case>. When the run of the whole
# program (run_cases.sh) started the case, prints the case's part of LOG and
# passes or fails as the case did there; a case the run did not start runs in
# a process of its own, as does anything else (listing the cases), once more
# when its leak check could not be made (leak_tracer_retry.sh).
log=$1
shift
name=
case $2 in --gtest_filter=*) name=${2#--gtest_filter=} ;; esac
if [ -n "$name" ] && [ -f "$log" ] && grep -qxF "[ RUN      ] $name" "$log"; then
  awk -v name="$name" '
    function ends(mark, rest) {
      if (index($0, mark name) != 1) return 0
      rest = substr($0, length(mark name) + 1, 1)
      return rest == " " || rest == ","
    }
    !started && $0 == "[ RUN      ] " name { started = 1; print; next }
    started {
      print
      if (ends("[       OK ] ") || ends("[  SKIPPED ] ")) { result = "pass"; exit }
      if (ends("[  FAILED  ] ")) { result = "fail"; exit }
    }
    END {
      if (result == "pass") exit 0
      if (result == "") print "the program stopped in this case, in its run of all its cases"
      exit 1
    }' "$log"
  exit $?
fi
exec sh "$(dirname "$0")/own_process.sh" "$@"
