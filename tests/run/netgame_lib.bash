# Helpers of the multi-process network runs: start headless netgame machines
# on 127.0.0.1 with a scripted set-up, wait for lines in their logs, and
# compare their per-turn logs. Sourced by the netgame_*.sh scripts.
#   net_setup <build> <base port>     once, before the machines
#   net_start <name> host|join [VAR=value ...]
#   net_wait_log <name> <text> [seconds]
#   net_compare <turns> <names...>    equal record and world hashes on every turn
#   net_max_gap <name>                longest time between two turns, in ms

net_setup() {
  net_build="$1"
  net_port="$2"
  net_exe="${NET_EXE:-$net_build/netgame}"
  [ -x "$net_exe" ] || { echo "netgame is not built"; exit 1; }
  net_tmp="$(mktemp -d)"
  net_pids=()
  trap 'net_cleanup' EXIT
}

net_cleanup() {
  for p in "${net_pids[@]}"; do kill -9 "$p" 2>/dev/null || true; done
  [ -n "${NET_KEEP:-}" ] && echo "kept $net_tmp" || rm -rf "$net_tmp"
}

net_start() {  # name role [env...]
  local name="$1" role="$2"
  shift 2
  local dir="$net_tmp/$name"
  mkdir -p "$dir"
  cp "$net_build/data/play/pogglets.pgl" "$dir/"
  if [ "$role" = host ]; then
    cat > "$dir/script" <<END
dialog 129 press 1
dialog 130 press 1005
dialog 142 type Lockstep
dialog 142 press 1
dialog 143 type $name
dialog 143 press 1
dialog 140 wait ${NET_PLAYERS:-2}
dialog 140 press 1
box yes
END
  else
    cat > "$dir/script" <<END
dialog 129 press 1
dialog 130 wait 1 1008
dialog 130 press 1006
dialog 143 type $name
dialog 143 press 1
box yes
END
  fi
  # Scripted input of the test's own, when it names a file of it.
  [ -z "${NET_SCRIPT_EXTRA:-}" ] || cat "$NET_SCRIPT_EXTRA" >> "$dir/script"
  (cd "$dir" && exec env POGGLETS_HOST=headless POGGLETS_SCRIPT="$dir/script" POGGLETS_LOG="$dir/log" \
    POGGLETS_TURN_LOG="$dir/turns" POGGLETS_NET_PORT="$net_port" POGGLETS_NET_TIMEOUT=3 "$@" \
    "$net_exe" >"$dir/out" 2>&1) &
  net_pids+=("$!")
  eval "net_pid_$name=$!"
}

net_wait_log() {  # name text [seconds]
  local log="$net_tmp/$1/log" limit="${3:-60}" i=0
  while ! grep -q -F -- "$2" "$log" 2>/dev/null; do
    sleep 0.1
    i=$((i + 1))
    if [ "$i" -ge $((limit * 10)) ]; then
      echo "$1: no \"$2\" in the log after $limit s"
      tail -30 "$log" 2>/dev/null
      exit 1
    fi
  done
}

net_wait_exit() {  # seconds: every machine started ends
  local limit="$1"
  for p in "${net_pids[@]}"; do
    local i=0
    while kill -0 "$p" 2>/dev/null; do
      sleep 0.1
      i=$((i + 1))
      [ "$i" -lt $((limit * 10)) ] || { echo "a machine did not end within $limit s"; exit 1; }
    done
  done
}

net_compare() {  # turns names...
  local turns="$1"
  shift
  local first="$1" ref
  ref="$net_tmp/ref"
  head -n "$turns" "$net_tmp/$first/turns" | cut -d' ' -f1-6 > "$ref"
  [ "$(wc -l < "$ref")" -ge "$turns" ] || { echo "$first ran only $(wc -l < "$ref") turns"; tail -20 "$net_tmp/$first/log"; exit 1; }
  for n in "$@"; do
    head -n "$turns" "$net_tmp/$n/turns" | cut -d' ' -f1-6 > "$net_tmp/cmp"
    if ! cmp -s "$ref" "$net_tmp/cmp"; then
      echo "$n differs from $first:"
      diff "$ref" "$net_tmp/cmp" | head -5
      exit 1
    fi
  done
  echo "equal record and world hashes on $turns turns: $*"
}

net_max_gap() {  # name
  awk '{ if (NR > 1 && $8 - last > max) max = $8 - last; last = $8 } END { print max + 0 }' "$net_tmp/$1/turns"
}

# A whole game: <players> machines, the host first, play <turns> turns of
# level 2 and end; the extra arguments are settings for every machine. With
# NET_FIFTH=1 a fifth machine tries to join the full session.
net_play() {  # players turns [VAR=value ...]
  local players="$1" turns="$2"
  shift 2
  NET_PLAYERS=$players net_start m1 host POGGLETS_LEVEL=2 POGGLETS_TURN_LIMIT="$turns" "$@"
  net_wait_log m1 'dialog 140 "Whos Playing" opened'
  net_names=(m1)
  for i in $(seq 2 "$players"); do
    net_start "m$i" join POGGLETS_TURN_LIMIT="$turns" "$@"
    net_names+=("m$i")
    sleep 0.3
  done
  if [ "${NET_FIFTH:-0}" = 1 ]; then
    net_wait_log m1 "dialog 140 closed"
    net_start m5 join
    net_wait_log m5 "win: network set-up left" 60
    grep -q "refused" "$net_tmp/m5/log" || { echo "the fifth machine was not refused"; tail "$net_tmp/m5/log"; exit 1; }
    echo "a fifth machine is refused"
  fi
  net_wait_exit 300
  for n in "${net_names[@]}"; do
    grep -q "sync: exchange" "$net_tmp/$n/log" || { echo "$n never synchronised"; tail -20 "$net_tmp/$n/log"; exit 1; }
  done
  # Every machine leaves at the last turn. A machine whose peer's leaving
  # overtook that peer's last list runs that turn without it, and nobody stays
  # to pass the list on, so the last turn is left out of the comparison.
  net_compare "$((turns - 1))" "${net_names[@]}"
  for n in "${net_names[@]}"; do
    local gap
    gap="$(net_max_gap "$n")"
    echo "$n: longest time between two turns $gap ms"
    [ "$gap" -le 2000 ] || { echo "$n waited more than 2 s for a turn"; exit 1; }
  done
}
