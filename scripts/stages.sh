# Sourced by the scripts that run in stages (test.sh, run.sh): one line per stage with its time.
#
#   timed <label> <command…>   the command's output as it comes, then "== <label>  <seconds>s"
#   logged <label> <command…>  the same line, the output kept in a log: on a terminal one progress
#                              line shows its latest line, elsewhere (CI) every line passes through;
#                              on failure the log's last lines and its path are printed
# Logs go to $VELNOR_LOG_DIR (default /tmp/velnor-logs-<uid>), one file per stage.

stage_line() {  # stage_line <label> <seconds> [note]
  printf '== %-28s %4ds%s\n' "$1" "$2" "${3:+  $3}"
}

timed() {
  local label=$1 start=$SECONDS status=0
  shift
  "$@" || status=$?
  if [ "$status" -ne 0 ]; then
    stage_line "$label" $((SECONDS - start)) "FAILED (status $status)"
    return "$status"
  fi
  stage_line "$label" $((SECONDS - start))
}

logged() {
  local label=$1 start=$SECONDS status=0 log
  shift
  local dir=${VELNOR_LOG_DIR:-/tmp/velnor-logs-$(id -u)}
  mkdir -p "$dir"
  log="$dir/$(printf '%s' "$label" | tr -cs 'A-Za-z0-9' '-' | sed 's/-$//').log"
  if [ -t 1 ]; then
    local width line
    width=$(( $(tput cols 2>/dev/null || echo 80) - 1 ))
    "$@" </dev/null >"$log" 2>&1 &
    local pid=$!
    # The latest line of the log, cut to the terminal's width, redrawn until the command ends.
    while kill -0 "$pid" 2>/dev/null; do
      line=$(tail -n 1 "$log" 2>/dev/null | tr -d '\r' | cut -c 1-$((width - 4)))
      printf '\r\033[K  %s' "$line"
      sleep 0.5
    done
    wait "$pid" || status=$?
    printf '\r\033[K'
  else
    "$@" </dev/null 2>&1 | tee "$log" || status=${PIPESTATUS[0]}
  fi
  if [ "$status" -ne 0 ]; then
    echo "---- last lines of $label ----"
    tail -n 25 "$log"
    stage_line "$label" $((SECONDS - start)) "FAILED (status $status); full log: $log"
    return "$status"
  fi
  stage_line "$label" $((SECONDS - start))
}
