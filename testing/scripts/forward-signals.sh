# Sourced by the wrapper scripts. run_forwarding_signals COMMAND... runs the command as a child and hands
# it HUP, INT and TERM, then waits for it to end: a kill sent to the wrapper alone (not to the terminal's
# whole group) reaches the command, which ends first, and the wrapper's own clean-up follows.
run_forwarding_signals() {
  # A child started in the background ignores INT unless told otherwise; it must end on Ctrl+C as in front.
  ( trap - INT QUIT; exec "$@" ) &
  local child=$! signal status=0
  for signal in HUP INT TERM; do
    # shellcheck disable=SC2064 # the child's number is fixed now
    trap "kill -$signal $child 2>/dev/null || true" "$signal"
  done
  # A trapped signal ends the wait early: wait again until the command has ended.
  while :; do
    wait "$child" && status=0 || status=$?
    kill -0 "$child" 2>/dev/null || break
  done
  trap '' HUP INT TERM
  return $status
}
