#!/usr/bin/env bash
# The programs on the sdl backend and under signals:
# - without a display, either program ends at once with exit code 1 and one
#   line on standard error;
# - SIGINT and SIGTERM end either program through its normal shutdown;
# - on a 1280 x 1024 desktop the window opens at 1280 x 960, twice the game's
#   640 x 480, and Alt+Enter or POGGLETS_FULLSCREEN=1 make it full screen.
# Needs Xvfb and xdotool.
set -euo pipefail
build="$(cd "$1" && pwd)"
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: scripts/deps --test installs it"; exit 1; }
done
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cp "$build/data/play/pogglets.pgl" "$tmp/"
cd "$tmp"
# netgame's network set-up: a session of one (the name lets a host play alone).
printf 'dialog 129 press 1\ndialog 130 press 1005\ndialog 142 type Lone Rider\ndialog 142 press 1\ndialog 143 type Tester\ndialog 143 press 1\ndialog 140 press 1\n' > "$tmp/lobby.script"
# The SDL libraries keep a few allocations to the end of the process.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
failed=0
fail() { echo "FAILED: $*"; failed=1; }

waitfor() {  # log file, text: waits up to 60 s for the text in the log
  for _ in $(seq 1 600); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

for prog in sologame netgame; do
  # No display.
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER POGGLETS_HOST=sdl timeout 30 "$build/$prog" \
    >"$prog.nodisplay.out" 2>"$prog.nodisplay.err"
  rc=$?
  set -e
  [ "$rc" -eq 1 ] || fail "$prog without a display exited with $rc"
  [ "$(wc -l <"$prog.nodisplay.err")" -eq 1 ] || fail "$prog without a display wrote: $(cat "$prog.nodisplay.err")"
  grep -q "no display" "$prog.nodisplay.err" || fail "$prog without a display did not say so"

  # Signals, headless.
  for sig in INT TERM; do
    log="$tmp/$prog.$sig.log"
    POGGLETS_HOST=headless POGGLETS_LOG="$log" POGGLETS_SCRIPT="$tmp/lobby.script" POGGLETS_NET_PORT=0 \
      timeout 120 "$build/$prog" >"$prog.$sig.out" 2>&1 &
    pid=$!
    waitfor "$log" "win: main window made" || fail "$prog did not make its main window"
    kill -"$sig" "$pid"
    set +e
    wait "$pid"
    rc=$?
    set -e
    [ "$rc" -eq 0 ] || fail "$prog after SIG$sig exited with $rc"
    grep -q "SIG$sig received, shutting down" "$prog.$sig.out" || fail "$prog did not say SIG$sig ended it"
    grep -q "shutdown: exit" "$log" || fail "$prog after SIG$sig did not run its shutdown"
  done
done

# The window on a desktop of 1280 x 1024.
# A display number of this script's own to start from: two searches for a free
# one that start at the same moment (the run scripts go side by side) can pick the same.
timeout 120 xvfb-run -n 120 -a -s "-screen 0 1280x1024x24" bash -c "
  POGGLETS_HOST=sdl POGGLETS_LOG='$tmp/window.log' '$build/sologame' >'$tmp/window.out' 2>&1 &
  pid=\$!
  for i in \$(seq 1 100); do
    grep -q 'win: main window made' '$tmp/window.log' 2>/dev/null && break
    sleep 0.2
  done
  w=\$(xdotool search --name 'Pogglets for Windows 95' | head -n 1)
  xdotool getwindowgeometry \"\$w\" >'$tmp/geometry'
  xdotool key --window \"\$w\" alt+Return
  sleep 1
  kill -TERM \$pid
  wait \$pid
  echo \$? >'$tmp/window.rc'
  POGGLETS_HOST=sdl POGGLETS_FULLSCREEN=1 POGGLETS_LOG='$tmp/full.log' '$build/sologame' >'$tmp/full.out' 2>&1 &
  pid=\$!
  sleep 3
  kill -TERM \$pid
  wait \$pid || true" || true
cat "$tmp/geometry" 2>/dev/null || true
grep -q "Geometry: 1280x960" "$tmp/geometry" 2>/dev/null || fail "the window did not open at 1280 x 960"
grep -q "sdl: window 1280x960 on a desktop of 1280x1024" "$tmp/window.log" || fail "no window size in the log"
grep -q "sdl: full screen$" "$tmp/window.log" || fail "Alt+Enter did not switch to full screen"
[ "$(cat "$tmp/window.rc" 2>/dev/null)" = 0 ] || fail "sologame in the window did not end with 0 after SIGTERM"
grep -q "sdl: full screen$" "$tmp/full.log" || fail "POGGLETS_FULLSCREEN=1 did not start full screen"
[ "$failed" -eq 0 ] || exit 1
echo "sdl backend: no display, signals, window size and full screen as they should be"
